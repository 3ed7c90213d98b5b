// The HTML view field in a real editor view: the page it writes, values going
// to and coming from the page's functions, closing, the modified state, the
// layout of a full-screen field, the property-dialog road, and a page
// function that never answers in time.
#include "Vellamor/controls/THtmlCtrl.h"
#include "Vellamor/html/EditorHTML.h"
#include "Vellamor/widgets/JStatic.h"
#include "tests/Vellamor/EditorFixture.h"
#include "tests/support/WebRtcProbe.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/BridgePage.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <csignal>
#include <QTimer>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace {

void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitFor(const std::function<bool()>& cond, int ms = 30000)
{
    for (int i = 0; i < ms / 10 && !cond(); ++i) Spin(10);
    return cond();
}

QVariant Eval(CTHtmlCtrl* field, const QString& code)
{
    return BridgePage::Evaluate(field->Browser()->Page(), code, 30000).value_or(QVariant());
}

class HtmlView : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK));
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        EditorTest::TearDown();
    }

    // A view holding one HTML view field made from page, with value as the
    // record's value (loaded with the owner as the view's owner).
    CTHtmlCtrl* Open(const QString& page, const QString& value = QString(), const QString& fullScreen = u"0"_s)
    {
        view = MakeView(800, 600);
        view->host = host;
        const XmlElement tmpl = Template({{"0", ControlRecord({{"type", "11"},
                                                               {"code", "page"},
                                                               {"description", "The page"},
                                                               {"data_parsed", page},
                                                               {"value", value},
                                                               {"y", "8"},
                                                               {"height", "300"}},
                                                              {{"fullscreen", fullScreen}})}});
        if (Load(*view, tmpl) != 1) return nullptr;
        auto* field = dynamic_cast<CTHtmlCtrl*>(view->controls.at(0));
        if (!field) return nullptr;
        field->callWaitMs = 30000;
        // Loaded, and the record's value handed to the page: on a loaded
        // machine the load outlasts the field's own wait, and the value
        // follows the load.
        if (!WaitFor([&] { return !field->Loading(); })) return nullptr;
        QCoreApplication::processEvents();
        return field;
    }
    // Writes page as the field's new page and waits for it.
    static bool Rewrite(CTHtmlCtrl* field, const QString& page)
    {
        field->SetValueQuiet(page);
        return WaitFor([&] { return !field->Loading(); });
    }

    QString host = u"example.test:8080"_s;
    std::unique_ptr<CContentView> view;
};

// ---------------------------------------------------------------- the page

TEST(HtmlViewPage, TheTextBecomesThePageOnTheConnectionsServer)
{
    struct Case {
        const char* name;
        const char* text;
        const char* host;
        bool wrapped;
        const char* body;  // what the page holds after the wrapper's script
    };
    // clang-format off
    const Case cases[] = {
        {"plain text",             "<b>x</b>",                  "h:81",         true,  "<b>x</b>"},
        {"quotes restored",        "&quot;a&quot; &apos;b&apos;", "h",          true,  "\"a\" 'b'"},
        {"nothing",                "",                          "h",            true,  "<P></P>"},
        {"its own document",       "<!DOCTYPE html><p>y</p>",   "h",            false, ""},
        {"\"<!\" only at the start", " <!x>",                   "h",            true,  " <!x>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = CTHtmlCtrl::PageText(QString::fromLatin1(c.text), QString::fromLatin1(c.host));
        if (!c.wrapped) {
            EXPECT_EQ(page, QString::fromLatin1(c.text));
            continue;
        }
        EXPECT_TRUE(page.startsWith(u"<html><!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\""_s));
        EXPECT_TRUE(page.contains(u"<BASE href=\"http://"_s + QString::fromLatin1(c.host) + u"\"><head><style>"_s));
        EXPECT_TRUE(page.contains(u".bg { background-color: #e0e0e0; }"_s));
        EXPECT_TRUE(page.endsWith(u"</head><body><script>quor = window.external</script>"_s +
                                  QString::fromLatin1(c.body) + u"</body></html>"_s));
    }
    // clang-format off
    const std::pair<const char*, const char*> bases[] = {
        {"h",                    "http://h"},
        {"h:8080",               "http://h:8080"},
        {"https://h:8443",       "https://h:8443"},
        {"http://h",             "http://h"},
    };
    // clang-format on
    for (const auto& [given, base] : bases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(CTHtmlCtrl::BaseAddress(QString::fromLatin1(given)), QString::fromLatin1(base));
    }
}

TEST_F(HtmlView, APageOfItsOwnIsWrittenUnchangedAnyOtherReachesTheOwnerThroughQuor)
{
    CTHtmlCtrl* field = Open(u"<!DOCTYPE html><html><head></head><body><p id=own>own</p></body></html>"_s);
    ASSERT_TRUE(field);
    ASSERT_TRUE(WaitFor([&] { return !field->Loading(); }));
    EXPECT_EQ(Eval(field,
                   u"document.getElementsByTagName('style').length + ',' + "
                   "document.getElementsByTagName('base').length + ',' + "
                   "document.getElementById('own').textContent"_s),
              QVariant(u"0,0,own"_s));

    host = u"https://secure.test:8443"_s;
    field = Open(u"<p id=p>&quot;q&quot;</p><script>quor.GetHost()</script>"_s);
    ASSERT_TRUE(field);
    ASSERT_TRUE(WaitFor([&] { return !field->Loading(); }));
    EXPECT_EQ(Eval(field,
                   u"document.baseURI + '|' + document.getElementById('p').textContent + '|' + "
                   "document.getElementsByTagName('style').length"_s),
              QVariant(u"https://secure.test:8443/|\"q\"|1"_s));
    // The page's call reached the editor's owner from the editor view.
    ASSERT_EQ(owner.Count("ExecuteCommand"), 1);
    const auto at = std::find(owner.commands.begin(), owner.commands.end(), u"ExecuteCommand"_s);
    EXPECT_EQ(owner.senders[size_t(at - owner.commands.begin())], view->ownHandle);
}

// ---------------------------------------------------------------- values in

TEST_F(HtmlView, OnlyTheFirstValueIsAPageLaterOnesReachThePagesSetValue)
{
    const QString page =
        u"<p id=stamp>written</p><script>var given = [];"
        " function SetValue(v) { given.push(v); }</script>"_s;
    // The record's value comes right after the page, before it has loaded.
    CTHtmlCtrl* field = Open(page, u"from the record"_s);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->PageWritten());
    EXPECT_EQ(field->referenceValue, u"from the record"_s);
    EXPECT_EQ(Eval(field, u"given.join('|')"_s), QVariant(u"from the record"_s));

    // The page stays: a mark put into it survives the next value.
    Eval(field, u"window.mark = 1"_s);
    EXPECT_EQ(field->SetValue(u"second"_s), 0);
    EXPECT_EQ(Eval(field, u"given.join('|') + '/' + window.mark"_s), QVariant(u"from the record|second/1"_s));
    EXPECT_EQ(field->lastValue, u"second"_s);

    // Quietly: a new page (the mark is gone), which then takes values again.
    EXPECT_EQ(field->SetValueQuiet(page), 1);
    EXPECT_EQ(field->SetValue(u"third"_s), 0);
    EXPECT_EQ(Eval(field, u"given.join('|') + '/' + typeof window.mark"_s), QVariant(u"third/undefined"_s));
}

TEST_F(HtmlView, AValueGivenWhileThePageIsStillLoadingReachesItOnceLoaded)
{
    // A slow server: the page is not there within the bound when its value
    // comes. The value must not be lost, or the page keeps its own empty one
    // and that is what the document then stores.
    const QString page =
        u"<input id=note><script>var given = [];"
        " function SetValue(v) { given.push(v); document.getElementById('note').value = v; }"
        " function GetValue() { return document.getElementById('note').value; }</script>"_s;
    CTHtmlCtrl* field = Open(page);
    ASSERT_TRUE(field);
    ASSERT_TRUE(WaitFor([&] { return !field->Loading(); }));
    field->callWaitMs = 0;
    field->SetValueQuiet(page);
    field->SetValue(u"Kept by the page"_s);
    field->callWaitMs = 30000;
    ASSERT_TRUE(WaitFor([&] { return !field->Loading(); }));
    EXPECT_TRUE(WaitFor([&] { return Eval(field, u"given.join('|')"_s) == QVariant(u"Kept by the page"_s); }))
        << Eval(field, u"given.join('|')"_s).toString().toStdString();
    QString value;
    field->GetValue(value);
    EXPECT_EQ(value, u"Kept by the page"_s);

    // A later page drops a value still waiting for the one before it.
    field->callWaitMs = 0;
    field->SetValueQuiet(page);
    field->SetValue(u"for the old page"_s);
    field->SetValueQuiet(page);
    field->callWaitMs = 30000;
    ASSERT_TRUE(WaitFor([&] { return !field->Loading(); }));
    Spin(200);
    EXPECT_EQ(Eval(field, u"given.join('|')"_s), QVariant(u""_s));
}

TEST_F(HtmlView, APageWrittenWhileTheOneBeforeStillLoadsIsTheOneTheFieldReads)
{
    // The engine reports one load for pages written while one still loads: the
    // field must neither wait for a start that never comes (and then give the
    // stored value for what the user typed) nor read the page before.
    CTHtmlCtrl* field = Open(QString());
    ASSERT_TRUE(field);
    ASSERT_TRUE(WaitFor([&] { return !field->Loading(); }));
    bool started = false;
    QObject::connect(field->Browser()->Page(), &QWebEnginePage::loadStarted, field, [&] { started = true; });
    field->SetValueQuiet(
        u"<script>var t = Date.now(); while (Date.now() - t < 500) {}"
        " function GetValue() { return 'from the page before'; }</script>"_s);
    ASSERT_TRUE(WaitFor([&] { return started; }));
    ASSERT_TRUE(field->Loading());
    field->SetValueQuiet(u"<script>function GetValue() { return 'typed'; }</script>"_s);
    ASSERT_TRUE(WaitFor([&] { return !field->Loading(); }));
    QString value;
    field->GetValue(value);
    EXPECT_EQ(value, u"typed"_s);
}

// ---------------------------------------------------------------- a page that dies

TEST_F(HtmlView, AFieldWhosePageProcessIsKilledKeepsItsLastValueAndSaysSo)
{
    const QString page =
        u"<input id=note><script>"
        " function SetValue(v) { document.getElementById('note').value = v; }"
        " function GetValue() { return document.getElementById('note').value; }</script>"_s;
    CTHtmlCtrl* field = Open(page, u"first"_s);
    ASSERT_TRUE(field);
    ASSERT_TRUE(WaitFor([&] { return !field->Loading(); }));
    Eval(field, u"document.getElementById('note').value = 'typed', 1"_s);
    QString value;
    field->GetValue(value);
    ASSERT_EQ(value, u"typed"_s);

    const qint64 pid = field->Browser()->Page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return field->PageEnded(); }));
    EXPECT_TRUE(field->Browser()->EndedPanel()->isVisibleTo(field->Browser()));
    EXPECT_TRUE(field->Browser()->EndedText().contains(u"прочитать не удалось"_s));
    // No page to ask: the value read last, at once, never an empty one.
    QElapsedTimer clock;
    clock.start();
    field->GetValue(value);
    EXPECT_EQ(value, u"typed"_s);
    EXPECT_FALSE(field->IsModified() && value.isEmpty());
    EXPECT_EQ(field->CanClose(1), 1);
    EXPECT_LT(clock.elapsed(), 2000) << "a dead page is not waited for";

    // Loaded again, the page has the kept value.
    field->Browser()->LoadAgain();
    ASSERT_TRUE(WaitFor([&] { return !field->PageEnded() && !field->Loading(); }));
    EXPECT_TRUE(
        WaitFor([&] { return Eval(field, u"document.getElementById('note').value"_s) == QVariant(u"typed"_s); }));
    field->GetValue(value);
    EXPECT_EQ(value, u"typed"_s);
}

TEST_F(HtmlView, AFieldsPageReachesNoHostOverWebRtc)
{
    RtcListener elsewhere;
    ASSERT_NE(elsewhere.Port(), 0);
    CTHtmlCtrl* field = Open(WebRtcProbe::Page(elsewhere.Port()));
    ASSERT_TRUE(field);
    QWebEnginePage* page = field->Browser()->Page();
    ASSERT_TRUE(WaitFor([&] { return page->title().startsWith(u"probed:"_s); }, 30000));
    // The page and each of its frames made a peer connection; none got out.
    EXPECT_TRUE(WebRtcProbe::EveryRoadMadeAConnection(page->title())) << page->title().toStdString();
    Spin(2000);
    EXPECT_EQ(elsewhere.Reached(), 0);
}

// ---------------------------------------------------------------- values out

TEST_F(HtmlView, TheValueComesFromGetValueElseGetXmlValueElseTheReference)
{
    struct Case {
        const char* name;
        const char* script;
        const char* value;
    };
    // clang-format off
    const Case cases[] = {
        {"a text",                       "function GetValue() { return 'x'; }",                        "x"},
        {"false, then an empty xml",     "function GetValue() { return false; }"
                                         " function GetXmlValue() { return ''; }",                     "ref"},
        {"false, then xml",              "function GetValue() { return false; }"
                                         " function GetXmlValue() { return '<a/>'; }",                 "<a/>"},
        {"an empty paragraph",           "function GetValue() { return '<P>&nbsp;</P>'; }",            ""},
        {"a bare paragraph",             "function GetValue() { return '<P></P>'; }",                  ""},
        {"a number counts as its text",  "function GetValue() { return 5; }",                          "5"},
        {"a fraction",                   "function GetValue() { return 1.5; }",                        "1.5"},
        {"zero is a number too",         "function GetValue() { return 0; }",                          "0"},
        {"an empty text",                "function GetValue() { return ''; }",                         ""},
        {"undefined",                    "function GetValue() { }",                                    "ref"},
        {"null",                         "function GetValue() { return null; }",                       "ref"},
        {"an object has no text",        "function GetValue() { return {a: 1}; }",                     ""},
        {"a function that throws",       "function GetValue() { throw 1; }",                           "ref"},
        {"true is no text",              "function GetValue() { return true; }",                       ""},
        {"no functions at all",          "",                                                           "ref"},
    };
    // clang-format on
    CTHtmlCtrl* field = Open(QString(), u"ref"_s);
    ASSERT_TRUE(field);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Rewrite(field, u"<script>"_s + QString::fromLatin1(c.script) + u"</script>"_s));
        QString value = u"stale"_s;
        field->GetValue(value);
        EXPECT_EQ(value, QString::fromLatin1(c.value));
        EXPECT_EQ(field->lastValue, QString::fromLatin1(c.value));
    }
    // Without functions the page lets the editor close and takes no value.
    EXPECT_EQ(field->CanClose(0), 1);
    EXPECT_EQ(field->SetValue(u"ignored"_s), 0);
    QString xml = u"stale"_s;
    field->GetXmlValue(xml);
    EXPECT_EQ(xml, QString());
}

// ---------------------------------------------------------------- closing

TEST_F(HtmlView, CanExitRefusesWithFalseOrAShownTextAndAllowsAnythingElse)
{
    struct Case {
        const char* name;
        const char* result;  // the expression CanExit returns
        int closing;
        int allowed;
        const char* shown;  // the box's text; empty: no box
    };
    // clang-format off
    const Case cases[] = {
        {"a text",             "'Not yet'",  0, 0, "Not yet"},
        {"a text on closing",  "'Not yet'",  1, 0, "Not yet"},
        {"false",              "false",      0, 0, ""},
        {"true",               "true",       0, 1, ""},
        {"nothing",            "undefined",  1, 1, ""},
        {"a number",           "0",          0, 1, ""},
    };
    // clang-format on
    CTHtmlCtrl* field = Open(QString());
    ASSERT_TRUE(field);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Rewrite(field, u"<script>var asked = []; function CanExit(m) { asked.push(String(m)); return "_s +
                                       QString::fromLatin1(c.result) + u"; }</script>"_s));
        ModalSeam::ClearShown();
        EXPECT_EQ(field->CanClose(c.closing), c.allowed);
        EXPECT_EQ(Eval(field, u"asked.join()"_s), QVariant(c.closing ? u"check"_s : u"undefined"_s));
        const QList<ModalRequest> shown = ModalSeam::Shown();
        if (*c.shown) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].text, QString::fromLatin1(c.shown));
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
}

TEST_F(HtmlView, APageThatRefusesKeepsTheDocumentUnsaved)
{
    CTHtmlCtrl* field = Open(
        u"<input id=v><script>function GetValue() { return document.getElementById('v').value; }"
        " function SetValue(v) { document.getElementById('v').value = v; }"
        " function CanExit(m) { return 'Not yet'; }</script>"_s,
        u"old"_s);
    ASSERT_TRUE(field);
    view->documentKey.id = 5;
    Eval(field, u"document.getElementById('v').value = 'new'"_s);
    owner.Clear();
    view->Save();
    EXPECT_EQ(owner.Count("VellamorSaveDocument"), 0);
    EXPECT_EQ(owner.Count("VellamorCreateDocument"), 0);
    ASSERT_EQ(ModalSeam::Shown().size(), 1);
    EXPECT_EQ(ModalSeam::Shown()[0].text, u"Not yet"_s);

    // Allowed: the value the page gives is saved.
    Eval(field, u"window.CanExit = function () { return true; }"_s);
    view->Save();
    ASSERT_EQ(owner.Count("VellamorSaveDocument"), 1);
    const auto at = std::find(owner.commands.begin(), owner.commands.end(), u"VellamorSaveDocument"_s);
    EXPECT_TRUE(owner.payloads[size_t(at - owner.commands.begin())].contains(u"<page>new</page>"_s))
        << owner.payloads[size_t(at - owner.commands.begin())].toStdString();
}

// ---------------------------------------------------------------- modified

TEST_F(HtmlView, ModifiedIsThePagesCheckedValueAgainstTheReference)
{
    CTHtmlCtrl* field = Open(
        u"<input id=v><script>var modes = [];"
        " function GetValue(m) { modes.push(String(m)); return document.getElementById('v').value; }"
        " function SetValue(v) { document.getElementById('v').value = v; }</script>"_s,
        u"start"_s);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->IsModified(), 0);
    Eval(field, u"document.getElementById('v').value = 'typed'"_s);
    EXPECT_EQ(field->IsModified(), 1);
    EXPECT_EQ(Eval(field, u"modes.join()"_s), QVariant(u"check,check"_s));
    field->SetModified(1);
    EXPECT_EQ(field->IsModified(), 1) << "a non-zero flag changes nothing";
    field->SetModified(0);
    EXPECT_EQ(field->referenceValue, u"typed"_s);
    EXPECT_EQ(field->IsModified(), 0);
}

// ---------------------------------------------------------------- layout and kind

TEST_F(HtmlView, AFullScreenFieldHasNoLabelOutsideDesignModeAndItsLabelInIt)
{
    CTHtmlCtrl* field = Open(u"<p>x</p>"_s, QString(), u"1"_s);
    ASSERT_TRUE(field);
    view->show();
    ASSERT_TRUE(WaitFor([&] { return field->isVisible() && field->Browser()->height() == field->QWidget::height(); }));
    EXPECT_TRUE(field->FullScreen());
    EXPECT_FALSE(field->Label());
    EXPECT_EQ(field->Browser()->geometry(), QRect(0, 0, field->QWidget::width() - 9, field->QWidget::height()));
    EXPECT_EQ(field->HeightForLines(3), field->lineHeight + 8 + 200);
    EXPECT_EQ(field->lineHeight, 15) << "the bold font's 14 pixels and one";

    view = MakeView(800, 600);
    view->SetEditMode(1);
    ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "11"},
                                                         {"code", "page"},
                                                         {"description", "Laid out"},
                                                         {"y", "20"},
                                                         {"width", "100"},
                                                         {"height", "250"}},
                                                        {{"fullscreen", "1"}})}})),
              1);
    field = dynamic_cast<CTHtmlCtrl*>(view->controls.at(0));
    ASSERT_TRUE(field);
    view->show();
    ASSERT_TRUE(WaitFor([&] { return field->isVisible() && field->Label()->width() == field->QWidget::width() - 9; }))
        << field->isVisible() << " " << field->Label()->width() << " " << field->QWidget::width();
    EXPECT_FALSE(field->FullScreen());
    ASSERT_TRUE(field->Label());
    EXPECT_EQ(field->Label()->text(), u"Laid out"_s);
    EXPECT_EQ(field->Label()->geometry(), QRect(4, 4, field->QWidget::width() - 9, field->lineHeight));
    EXPECT_EQ(field->Browser()->geometry(), QRect(4, field->lineHeight + 4, field->QWidget::width() - 9,
                                                  field->QWidget::height() - 12 - field->lineHeight));
    EXPECT_EQ(field->y, 20);
    EXPECT_EQ(view->windowIndex.value(field->Label(), -1), 0);
    EXPECT_EQ(view->windowIndex.value(field->Browser(), -1), 0);
    // The browser's load reports and the designer's notices stop here.
    EXPECT_TRUE(field->OnCommand(CTHtmlCtrl::kPageReady, 0, nullptr));
    EXPECT_FALSE(field->OnCommand(57634, 0, nullptr));
}

// A property dialog that answers as told and records what it was given.
struct ScriptedDialog : CPropertiesHTMLCtrl {
    int DoModal() override
    {
        seen = description + u'|' + QString::number(fullScreen);
        if (answer == IDOK) {
            code = u"view1"_s;
            description = u"From the dialog"_s;
            data = u"<p>page</p>"_s;
            fullScreen = 1;
        }
        return answer;
    }
    int answer = IDOK;
    QString& seen;
    explicit ScriptedDialog(QString& s) : seen(s) {}
};

TEST_F(HtmlView, WithoutARecordThePropertyDialogMakesTheField)
{
    view = MakeView(800, 600);
    ASSERT_EQ(Load(*view, Template({})), 1);
    view->AddControl(CT_HTMLCTRL, nullptr);
    EXPECT_TRUE(view->controls.empty()) << "no dialog: no field";

    QString seen;
    int answer = IDCANCEL;
    const auto previous = TPropertyDialogs::SetFactory<CPropertiesHTMLCtrl>([&](QWidget*) {
        auto d = std::make_unique<ScriptedDialog>(seen);
        d->answer = answer;
        return d;
    });
    view->AddControl(CT_HTMLCTRL, nullptr);
    EXPECT_TRUE(view->controls.empty()) << "cancelled";

    answer = IDOK;
    view->AddControl(CT_HTMLCTRL, nullptr);
    ASSERT_EQ(view->controls.size(), 1u);
    auto* field = dynamic_cast<CTHtmlCtrl*>(view->controls[0]);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->code, u"view1"_s);
    EXPECT_EQ(field->extra.Find(u"fullscreen"_s)->text, u"1"_s);
    EXPECT_TRUE(field->FullScreen()) << "taken from the dialog";

    // Editing: the dialog gets what the field holds; Cancel keeps it, OK stores.
    answer = IDCANCEL;
    EXPECT_EQ(field->EditProperties(), 0);
    EXPECT_EQ(seen, u"From the dialog|1"_s);
    answer = IDOK;
    field->description = u"Other"_s;
    EXPECT_EQ(field->EditProperties(), 1);
    EXPECT_EQ(field->description, u"From the dialog"_s);
    TPropertyDialogs::SetFactory<CPropertiesHTMLCtrl>(previous);
}

// ---------------------------------------------------------------- a page that does not answer

TEST_F(HtmlView, APageFunctionThatDoesNotAnswerGivesUpAfterTheBound)
{
    // The first GetValue keeps the page busy for seconds and only then tells
    // the owner; later ones answer at once.
    CTHtmlCtrl* field = Open(
        u"<script>var slow = true;"
        " function GetValue() { if (slow) { slow = false; var t = Date.now();"
        " while (Date.now() - t < 3000) {} quor.GetHost(); return 'late'; } return 'fine'; }"
        "</script>"_s,
        u"ref"_s);
    ASSERT_TRUE(field);
    ASSERT_TRUE(WaitFor([&] { return !field->Loading(); }));
    field->callWaitMs = 200;
    owner.Clear();
    QString value;
    field->GetValue(value);
    EXPECT_EQ(value, u"ref"_s) << "the reference value: the page did not answer";
    EXPECT_EQ(owner.Count("ExecuteCommand"), 0) << "returned while the page was still busy";

    // The editor goes on: its windows take commands, and once the page is
    // through, its answers count again.
    field->SetCaption(u"Still here"_s);
    EXPECT_EQ(field->Label()->text(), u"Still here"_s);
    ASSERT_TRUE(WaitFor([&] { return owner.Count("ExecuteCommand") == 1; }));
    field->callWaitMs = 30000;
    field->GetValue(value);
    EXPECT_EQ(value, u"fine"_s);
}

// ---------------------------------------------------------------- a page asking the editor

TEST_F(HtmlView, WhileItsPageWaitsForTheOwnerTheFieldAnswersFromWhatItKnows)
{
    CTHtmlCtrl* field = Open(
        u"<input id=v><script>var modes = [];"
        " function GetValue(m) { modes.push(String(m)); return document.getElementById('v').value; }"
        " function SetValue(v) { document.getElementById('v').value = v; }"
        " function CanExit() { return 'Not yet'; }</script>"_s,
        u"start"_s);
    ASSERT_TRUE(field);
    Eval(field, u"document.getElementById('v').value = 'typed'"_s);
    ASSERT_EQ(field->IsModified(), 1);  // the page was read: "typed"
    Eval(field, u"document.getElementById('v').value = 'typed again'; modes = []"_s);

    // The owner saves while the page waits for its answer (as the editor
    // session does for quor.Action("Save")): the field cannot ask the page.
    QString during;
    owner.during = [&](const QString& command) {
        if (command != u"ExecuteCommand") return;
        QString value;
        field->GetValue(value);
        during = value + u'|' + QString::number(field->IsModified()) + u'|' + QString::number(field->CanClose(0));
    };
    EXPECT_EQ(Eval(field, u"quor.Action('Save'); modes.join()"_s), QVariant(QString()));
    EXPECT_EQ(during, u"typed|1|1"_s) << "the value last read, modified, and no box";
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
    // Afterwards the page answers again.
    owner.during = nullptr;
    QString value;
    field->GetValue(value);
    EXPECT_EQ(value, u"typed again"_s);
}

}  // namespace
