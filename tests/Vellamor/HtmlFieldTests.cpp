// The HTML field in real pages: the page it writes for a value, the value it
// reads back, the editing operations, the toolbar, source mode with the plain
// edit and with the built "TextEdit" module, and design mode.
#include "QUOR/HostBus.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/PropertyDialogs.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/controls/THTMLToolbar.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "bus/BusApi.h"
#include "testserver/FakeServer.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/PageGuard.h"
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QWebEngineScript>
#include <dlfcn.h>
#include <memory>

// Readable failures for texts (long ones cut).
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.left(300).toStdString() << '"'; }

namespace {
using HtmlTest::AppEval;
using HtmlTest::WaitFor;

// The part of the editor view the field reads.
class FieldView : public QWidget, public CTControlHost {
public:
    // The fields go while the window map they clean up still stands.
    ~FieldView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    int DesignMode() const override { return design; }
    QString GetHost() const override { return host; }
    int design = 0;
    QString host = QStringLiteral("127.0.0.1:1");
};

XmlElement FieldRecord(const QString& value, std::initializer_list<std::pair<const char*, QString>> extras = {},
                       const QString& data = QString())
{
    XmlElement r;
    r.Set(QStringLiteral("type"), QStringLiteral("7"));
    r.Set(QStringLiteral("code"), QStringLiteral("body"));
    r.Set(QStringLiteral("description"), QStringLiteral("Text"));
    r.Set(QStringLiteral("value"), value);
    r.Set(QStringLiteral("data"), data);
    r.Set(QStringLiteral("width"), QStringLiteral("100"));
    r.Set(QStringLiteral("height"), QStringLiteral("300"));
    XmlElement& extra = r.Child(QStringLiteral("extra"));
    for (const auto& [name, text] : extras) extra.Set(QString::fromLatin1(name), text);
    return r;
}

class HtmlField : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        view = std::make_unique<FieldView>();
        view->resize(700, 400);
        view->show();
    }
    void TearDown() override
    {
        field = nullptr;
        view.reset();
        BusTest::TearDown();
    }
    // A field made from a record, laid out and shown.
    CTHTML* Make(const XmlElement& record)
    {
        field = new CTHTML;
        QFont normal, bold;
        normal.setPixelSize(14);
        bold.setPixelSize(14);
        bold.setBold(true);
        fonts = {normal, bold};
        field->SetFonts(&fonts.first, &fonts.second);
        EXPECT_EQ(field->Create(&record, 0, view.get()), 1);
        field->setGeometry(0, 0, 680, 300);
        field->show();
        return field;
    }
    QString Body() { return AppEval(field->Browser()->Page(), QStringLiteral("document.body.innerHTML")).toString(); }
    QToolButton* Button(int id)
    {
        for (const ToolbarItem& item : field->Toolbar()->Items())
            if (item.button && XWin::Id(item.button) == id) return item.button;
        return nullptr;
    }
    // Every item but the source toggle is disabled, the toggle checked as said.
    void ExpectSourceToolbar(bool source)
    {
        for (const ToolbarItem& item : field->Toolbar()->Items()) {
            QWidget* w = item.button ? static_cast<QWidget*>(item.button) : item.comboBox;
            if (!w) continue;
            const bool toggle = XWin::Id(w) == CTHTML::kSourceMode;
            EXPECT_EQ(w->isEnabled(), toggle || !source) << XWin::Id(w);
        }
        ASSERT_NE(Button(CTHTML::kSourceMode), nullptr);
        EXPECT_EQ(Button(CTHTML::kSourceMode)->isChecked(), source);
    }
    // The user replaces the plain edit's text.
    void Type(const QString& text)
    {
        QPlainTextEdit* edit = field->PlainEdit()->TextEdit();
        edit->selectAll();
        edit->insertPlainText(text);
    }
    QString Value()
    {
        QString v;
        field->GetValue(v);
        return v;
    }

    std::unique_ptr<FieldView> view;
    CTHTML* field = nullptr;  // the view's child
    std::pair<QFont, QFont> fonts;
};

// ---------------------------------------------------------------- values

TEST_F(HtmlField, PageWrittenForAValue)
{
    struct Case {
        const char* name;
        QString value;
        QString bodyClass;
        QString body;       // the page's BODY
        QString className;  // null: no class attribute
        QString read;
    };
    // clang-format off
    const Case cases[] = {
        {"empty value",       u""_qs,                                 u""_qs,    u"<p></p>"_qs,             QString(),  u""_qs},
        {"quote references",  u"<p>&quot;x&quot; &apos;y&apos;</p>"_qs, u""_qs, u"<p>\"x\" 'y'</p>"_qs,     QString(),  u"<p>\"x\" 'y'</p>"_qs},
        {"class filtered",    u"<p>a</p>"_qs,                          u"a b!c"_qs, u"<p>a</p>"_qs,         u"abc"_qs,  u"<p>a</p>"_qs},
        {"class left empty",  u"<p>a</p>"_qs,                          u"!!"_qs,  u"<p>a</p>"_qs,           QString(),  u"<p>a</p>"_qs},
        {"keeps - and _",     u"<p>a</p>"_qs,                          u"x-1_Y"_qs, u"<p>a</p>"_qs,         u"x-1_Y"_qs, u"<p>a</p>"_qs},
        {"space only",        u"<p>&nbsp;</p>"_qs,                     u""_qs,    u"<p>&nbsp;</p>"_qs,      QString(),  u""_qs},
        // A short page goes through the page scheme too, in UTF-8.
        {"letters and references", u"<p>\u0436\u0443\u043a &amp; &lt;b&gt;</p>"_qs, u""_qs,
         u"<p>\u0436\u0443\u043a &amp; &lt;b&gt;</p>"_qs, QString(), u"<p>\u0436\u0443\u043a &amp; &lt;b&gt;</p>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(FieldRecord(c.value, {{"default-style", c.bodyClass}}));
        EXPECT_EQ(Value(), c.read);
        EXPECT_EQ(Body(), c.body);
        const QVariant cls =
            AppEval(field->Browser()->Page(),
                    QStringLiteral("document.body.hasAttribute('class') ? document.body.className : null"));
        EXPECT_EQ(cls.isNull() || !cls.isValid(), c.className.isNull());
        if (!c.className.isNull()) {
            EXPECT_EQ(cls.toString(), c.className);
        }
        EXPECT_EQ(field->IsModified(), 0);
        delete field;
    }
}

TEST_F(HtmlField, ReadsCleanedHtmlAsTheFieldAsks)
{
    struct Case {
        const char* name;
        QString asXml;  // the extra property; null: absent
        bool xhtml;
    };
    const Case cases[] = {
        {"absent", QString(), true}, {"empty", u""_qs, true}, {"1", u"1"_qs, true}, {"0", u"0"_qs, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlElement r = c.asXml.isNull() ? FieldRecord(u"<p>a<br>b</p>"_qs)
                                        : FieldRecord(u"<p>a<br>b</p>"_qs, {{"asXml", c.asXml}});
        Make(r);
        const QString first = Value();
        EXPECT_EQ(first.contains(u"<br />"_qs), c.xhtml) << first.toStdString();
        EXPECT_EQ(first.contains(u"<br>"_qs), !c.xhtml) << first.toStdString();
        // Reading changes nothing: a second read without edits is the same.
        EXPECT_EQ(Value(), first);
        EXPECT_EQ(field->IsModified(), 0);
        delete field;
    }
}

TEST_F(HtmlField, LongCyrillicValueRoundTrips)
{
    // Longer than a data: address may be: the page goes through the page
    // scheme. Paragraphs of a line each, as the clean-up writes them.
    QStringList paragraphs;
    for (int i = 0; i < 15058; ++i) paragraphs << u"<p>"_qs + QString(60, QChar(0x0436)) + u"</p>"_qs;
    paragraphs << u"<p>"_qs + QString(49, QChar(0x0436)) + u"</p>"_qs;
    const QString value = paragraphs.join(u'\n');
    ASSERT_EQ(value.size(), 1024000);
    Make(FieldRecord(value));
    const QString read = Value();
    EXPECT_EQ(read.size(), value.size());
    EXPECT_TRUE(read == value) << read.left(40).toStdString() << " ... " << read.right(40).toStdString();
    EXPECT_EQ(field->IsModified(), 0);
}

TEST_F(HtmlField, ValueWrittenAndReadAtOnceIsTheNewOne)
{
    Make(FieldRecord(u"<p>first</p>"_qs));
    // No wait between: the reads wait for the load under way.
    field->SetValue(u"<p>second</p>"_qs);
    field->SetValue(u"<p>third</p>"_qs);
    EXPECT_EQ(Value(), u"<p>third</p>"_qs);
    EXPECT_EQ(field->IsModified(), 0);
}

// A page too busy to answer gives no value: the field keeps the last one
// instead of handing an empty one to a save, and counts as modified.
TEST_F(HtmlField, APageThatDoesNotAnswerKeepsTheLastValueAndCountsAsModified)
{
    Make(FieldRecord(u"<p>kept</p>"_qs));
    ASSERT_EQ(Value(), u"<p>kept</p>"_qs);
    // Longer than the three waits below: the value's two (the links' repair,
    // then the body) and the modified state's one.
    field->Browser()->Page()->runJavaScript(
        QStringLiteral("(function () { var t = Date.now(); while (Date.now() - t < %1) {} })()")
            .arg(3 * EditWorld::kWaitMs + 2000),
        QWebEngineScript::ApplicationWorld);
    EXPECT_EQ(Value(), u"<p>kept</p>"_qs);
    EXPECT_FALSE(field->ValueRead()) << "a save must not take it for what the page holds";
    // Whatever it holds now may differ from what was saved: closing asks.
    EXPECT_EQ(field->IsModified(), 1);
}

// The value is read only from the page the field wrote last: a document
// that took its place (an answer for another load) gives no value, and the
// field says it could not read one.
TEST_F(HtmlField, AValueComesOnlyFromThePageTheFieldWroteLast)
{
    Make(FieldRecord(u"<p>set</p>"_qs));
    ASSERT_EQ(Value(), u"<p>set</p>"_qs);
    EXPECT_TRUE(field->ValueRead());
    QWebEnginePage* page = field->Browser()->Page();
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->setHtml(u"<html><head></head><body><p>another page</p></body></html>"_qs);
    ASSERT_TRUE(WaitFor([&] { return !loaded.isEmpty(); }));
    EXPECT_EQ(Value(), u"<p>set</p>"_qs);
    EXPECT_FALSE(field->ValueRead());
    field->SetValue(u"<p>again</p>"_qs);
    EXPECT_EQ(Value(), u"<p>again</p>"_qs);
    EXPECT_TRUE(field->ValueRead());
}

TEST_F(HtmlField, BaseTakesTheConnectionsScheme)
{
    struct Case {
        const char* name;
        QString host;
        QString base;
    };
    const Case cases[] = {
        {"https connection", u"https://127.0.0.1:8443"_qs, u"https://127.0.0.1:8443/"_qs},
        {"bare host is http", u"127.0.0.1:8080"_qs, u"http://127.0.0.1:8080/"_qs},
        {"http connection", u"http://example.test:81"_qs, u"http://example.test:81/"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->host = c.host;
        Make(FieldRecord(u"<p><a href=\"doc/1\">x</a></p>"_qs));
        ASSERT_TRUE(field->WaitLoaded());
        EXPECT_EQ(AppEval(field->Browser()->Page(), u"document.baseURI"_qs).toString(), c.base);
        EXPECT_EQ(AppEval(field->Browser()->Page(), u"document.querySelector('a').href"_qs).toString(),
                  c.base + u"doc/1"_qs);
        delete field;
    }
}

TEST_F(HtmlField, OwnStyleWithoutAStyleSheet)
{
    Make(FieldRecord(u"<p>a</p>"_qs));
    ASSERT_TRUE(field->WaitLoaded());
    const QString style =
        AppEval(field->Browser()->Page(), u"document.querySelector('style').textContent"_qs).toString();
    EXPECT_TRUE(style.contains(u".bg { background-color: #e0e0e0; }"_qs)) << style.toStdString();
    EXPECT_TRUE(style.contains(u"TABLE TR TD { border-right: 1px dotted black;"_qs));
    // The editor's grey behind the label too.
    EXPECT_EQ(field->Label()->BackColor(), CTControl::kBackColour);
}

TEST_F(HtmlField, StyleSheetRandomPartIsDrawnOnce)
{
    TestServer::FakeServer server;
    ASSERT_TRUE(server.Start());
    view->host = server.Host();
    Make(FieldRecord(u"<p>a</p>"_qs, {}, u"/styles/<#rndstr()#>/field.css"_qs));
    const auto sheets = [&] {
        QStringList paths;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.path.startsWith("/styles/")) paths << QString::fromLatin1(r.path);
        return paths;
    };
    ASSERT_TRUE(WaitFor([&] { return sheets().size() >= 1; }));
    field->SetValue(u"<p>b</p>"_qs);
    ASSERT_TRUE(field->WaitLoaded());
    ASSERT_TRUE(WaitFor([&] { return sheets().size() >= 2; }));
    const QStringList paths = sheets();
    EXPECT_FALSE(paths.first().contains(u"rndstr"_qs));
    EXPECT_TRUE(paths.first().contains(QRegularExpression(u"^/styles/\\d+/field\\.css$"_qs)))
        << paths.first().toStdString();
    for (const QString& p : paths) EXPECT_EQ(p, paths.first());
    EXPECT_FALSE(field->styleSheetPath.contains(u"rndstr"_qs));
}

// ---------------------------------------------------------------- commands

TEST_F(HtmlField, EditingOperations)
{
    Make(FieldRecord(u"<p>word</p>"_qs));
    ASSERT_TRUE(field->WaitLoaded());
    AppEval(field->Browser()->Page(),
            u"(function(){var r=document.createRange();r.selectNodeContents(document.querySelector('p'));"
            "var s=getSelection();s.removeAllRanges();s.addRange(r);return 1;})()"_qs);
    EXPECT_EQ(field->ExecCommand(CTHTML::kBold), 1);
    EXPECT_EQ(Value(), u"<p><b>word</b></p>"_qs);
    EXPECT_EQ(field->IsModified(), 1);
    EXPECT_EQ(field->ExecCommand(CTHTML::kForeColorCommand, u"#ff0000"_qs), 1);
    EXPECT_TRUE(Value().contains(u"color"_qs)) << Value().toStdString();
    // A number that names no operation does nothing.
    EXPECT_EQ(field->ExecCommand(12345), 0);
}

TEST_F(HtmlField, KeyDownHookSeesThePagesKeys)
{
    Make(FieldRecord(u"<p>a</p>"_qs));
    ASSERT_TRUE(field->WaitLoaded());
    int calls = 0;
    bool answer = false;
    int id = 0;
    field->GetDispID(u"onkeydown"_qs, 0, &id);
    const ScriptFunction onKey{[&](JScriptDispatchEx*, const QVariantList&) {
        ++calls;
        return QVariant(answer);
    }};
    field->InvokeEx(id, DISPATCH_PROPERTYPUT, {QVariant::fromValue(onKey)}, nullptr);
    QWidget* keys = field->Browser()->focusProxy();
    ASSERT_NE(keys, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    // Answered false: the key is swallowed before the page.
    EXPECT_TRUE(field->eventFilter(keys, &press));
    EXPECT_EQ(calls, 1);
    answer = true;
    EXPECT_FALSE(field->eventFilter(keys, &press));
    EXPECT_EQ(calls, 2);
    // The hook is the one the page's focus widget reports to.
    QApplication::sendEvent(keys, &press);
    EXPECT_EQ(calls, 3);
}

TEST_F(HtmlField, NoPageNoCommand)
{
    CTHTML loose;  // never created: no page
    EXPECT_EQ(loose.ExecCommand(CTHTML::kBold), 0);
    QString v = u"x"_qs;
    loose.GetValue(v);
    EXPECT_EQ(v, QString());
    EXPECT_EQ(loose.SetValue(u"<p>a</p>"_qs), 0);
}

// ---------------------------------------------------------------- toolbar

TEST_F(HtmlField, ToolbarHoldsEveryItemInOrder)
{
    struct Case {
        const char* name;
        bool owner;
        int mediaBlocks;  // the owner's answer
        bool offered;
    };
    const Case cases[] = {
        {"no owner", false, 0, true}, {"owner without blocks", true, 0, false}, {"owner with blocks", true, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct BlockOwner : ListenCom {
            int count = 0;
            int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
            {
                if (!in->Is(u"GetMediaBlocksCount")) return 0;
                DataStruct r = *in;
                r.value = count;
                *static_cast<DataStruct*>(out) = r;
                return 1;
            }
        } blocks;
        blocks.count = c.mediaBlocks;
        view->ownerHandle = c.owner ? HostBus::BusRegister(u"BlockOwner", &blocks) : 0;
        Make(FieldRecord(u"<p>a</p>"_qs));
        EXPECT_EQ(field->mediaBlocks, c.offered ? 1 : 0);
        std::vector<int> expected;
        for (const HtmlFieldToolbar::Item& item : HtmlFieldToolbar::Items()) {
            if (item.kind == HtmlFieldToolbar::Item::kSeparator) continue;
            if (item.id == HtmlFieldToolbar::kMediaBlocks && !c.offered) continue;
            expected.push_back(item.id);
        }
        std::vector<int> ids;
        int separators = 0;
        for (const ToolbarItem& item : field->Toolbar()->Items()) {
            if (item.kind == ToolbarItem::kSeparator) ++separators;
            if (item.button) {
                ids.push_back(XWin::Id(item.button));
                EXPECT_FALSE(item.button->icon().isNull()) << XWin::Id(item.button);
                EXPECT_FALSE(item.button->toolTip().isEmpty());
                const bool toggle = ids.back() == 8288 || ids.back() == 8240;
                EXPECT_EQ(item.button->isCheckable(), toggle) << ids.back();
            }
            if (item.comboBox) ids.push_back(XWin::Id(item.comboBox));
        }
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(separators, 9);
        ASSERT_NE(field->formatBox, nullptr);
        ASSERT_NE(field->styleBox, nullptr);
        EXPECT_EQ(field->formatBox->count(), 8);
        EXPECT_EQ(field->formatBox->itemText(0), QString());
        EXPECT_EQ(field->styleBox->count(), 0);
        EXPECT_EQ(Button(8193)->toolTip(), u"htmlcontrol_bold"_qs);
        // Laid out: the editing area starts under the toolbar.
        EXPECT_GE(field->Browser()->geometry().top(), field->Toolbar()->geometry().top() + field->toolbarHeight - 2);
        delete field;
        view->ownerHandle = 0;
    }
}

// ---------------------------------------------------------------- source mode

class HtmlFieldSource : public HtmlField {
protected:
    // Enters source mode, lets check look at it, leaves; the toolbar's command.
    void RoundTrip(const std::function<void()>& inSource)
    {
        EXPECT_TRUE(field->OnCommand(CTHTML::kSourceMode, 0, Button(CTHTML::kSourceMode)));
        EXPECT_EQ(field->sourceMode, 1);
        ExpectSourceToolbar(true);
        EXPECT_FALSE(field->Browser()->isVisible());
        inSource();
        EXPECT_TRUE(field->OnCommand(CTHTML::kSourceMode, 0, Button(CTHTML::kSourceMode)));
        EXPECT_EQ(field->sourceMode, 0);
        ExpectSourceToolbar(false);
        EXPECT_TRUE(field->Browser()->isVisible());
    }
    void KeepsValueAndModifiedState(const std::function<QString()>& sourceText)
    {
        const QString value = u"<p>one <b>two</b></p>"_qs;
        for (const int modified : {0, 1}) {
            SCOPED_TRACE(modified);
            Make(FieldRecord(value));
            field->SetModified(modified);
            EXPECT_EQ(field->IsModified(), modified);
            RoundTrip([&] {
                EXPECT_EQ(sourceText(), value);
                EXPECT_EQ(Value(), value);
                EXPECT_EQ(field->IsModified(), modified);
            });
            EXPECT_EQ(Value(), value);
            EXPECT_EQ(field->IsModified(), modified);
            delete field;
        }
    }
};

TEST_F(HtmlFieldSource, PlainEditKeepsValueAndModifiedState)
{
    KeepsValueAndModifiedState([&] {
        EXPECT_EQ(field->TextViewHandle(), 0u);
        EXPECT_TRUE(field->PlainEdit()->isVisible());
        return field->PlainEdit()->GetWindowText();
    });
}

TEST_F(HtmlFieldSource, PlainEditChangeComesBack)
{
    Make(FieldRecord(u"<p>a</p>"_qs));
    RoundTrip([&] {
        Type(u"<p>changed</p>"_qs);
        EXPECT_EQ(field->IsModified(), 1);
        EXPECT_EQ(Value(), u"<p>changed</p>"_qs);
    });
    EXPECT_EQ(Value(), u"<p>changed</p>"_qs);
    EXPECT_EQ(field->IsModified(), 1);
}

// The built "TextEdit" module on the same bus.
class HtmlFieldTextEdit : public HtmlFieldSource {
protected:
    void SetUp() override
    {
        HtmlFieldSource::SetUp();
        static void* lib = dlopen(VELLAMOR_TEST_BIN_DIR "/DLL/TextEdit.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
        ASSERT_NE(setPointers, nullptr);
        setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        ASSERT_NE(HostBus::BusFind(u"TextEdit"), 0u);
    }
    QString ViewText()
    {
        QString text;
        DataStruct d = MakeCommand(u"GetText");
        d.payload = &text;
        HostBus::BusSend(field->TextViewHandle(), &d, nullptr);
        return text;
    }
};

TEST_F(HtmlFieldTextEdit, TextViewKeepsValueAndModifiedState)
{
    KeepsValueAndModifiedState([&] {
        EXPECT_NE(field->TextViewHandle(), 0u);
        EXPECT_TRUE(field->TextViewFrame()->isVisible());
        EXPECT_FALSE(field->PlainEdit()->isVisible());
        return ViewText();
    });
}

TEST_F(HtmlFieldTextEdit, TextViewChangeComesBack)
{
    Make(FieldRecord(u"<p>a</p>"_qs));
    ASSERT_NE(field->TextViewHandle(), 0u);
    RoundTrip([&] {
        QString text = u"<p>from the view</p>"_qs;
        DataStruct d = MakeCommand(u"SetText");
        d.payload = &text;
        HostBus::BusSend(field->TextViewHandle(), &d, nullptr);
        DataStruct m = MakeCommand(u"SetModified");
        m.value = 1;
        HostBus::BusSend(field->TextViewHandle(), &m, nullptr);
        EXPECT_EQ(field->IsModified(), 1);
        EXPECT_EQ(Value(), text);
    });
    EXPECT_EQ(Value(), u"<p>from the view</p>"_qs);
    EXPECT_EQ(field->IsModified(), 1);
    EXPECT_FALSE(field->TextViewFrame()->isVisible());
}

// ---------------------------------------------------------------- design mode

TEST_F(HtmlField, DesignModeIsAPlainEdit)
{
    view->design = 1;
    Make(FieldRecord(u"<p>stored</p>"_qs));
    EXPECT_EQ(field->Browser(), nullptr);
    EXPECT_EQ(field->TextViewHandle(), 0u);
    EXPECT_TRUE(field->PlainEdit()->isVisible());
    EXPECT_EQ(field->PlainEdit()->GetWindowText(), QString());
    EXPECT_EQ(field->SetValue(u"<p>other</p>"_qs), 1);
    EXPECT_EQ(field->PlainEdit()->GetWindowText(), QString());
    EXPECT_EQ(Value(), QString());
    Type(u"typed"_qs);
    EXPECT_EQ(Value(), u"typed"_qs);
    EXPECT_EQ(field->IsModified(), 1);
    for (const int id : {int(CTHTML::kBold), int(CTHTML::kUndo), 12345}) EXPECT_EQ(field->ExecCommand(id), 1);
    // Every command is swallowed, the source toggle too.
    EXPECT_TRUE(field->OnCommand(CTHTML::kSourceMode, 0, nullptr));
    EXPECT_TRUE(field->OnCommand(8193, 0, nullptr));
    EXPECT_EQ(field->sourceMode, 1);
    EXPECT_EQ(Value(), u"typed"_qs);
    EXPECT_EQ(field->HeightForLines(1), field->HeightForLines(9));
}

// ---------------------------------------------------------------- property dialog

class FakeHtmlDialog : public CPropertiesHTML {
public:
    explicit FakeHtmlDialog(int* answer) : m_answer(answer) {}
    int DoModal() override
    {
        code = u"text"_qs;
        description = u"Text"_qs;
        data = u"/css/a.css"_qs;
        defaultStyle = u"page"_qs;
        fileMask = u"/up/%file"_qs;
        asXml = 0;
        return *m_answer;
    }

private:
    int* m_answer;
};

TEST_F(HtmlField, MadeFromItsPropertyDialog)
{
    int answer = IDCANCEL;
    const auto previous = TPropertyDialogs::SetFactory<CPropertiesHTML>(
        [&](QWidget*) { return std::make_unique<FakeHtmlDialog>(&answer); });
    auto* cancelled = new CTHTML;
    EXPECT_EQ(cancelled->Create(nullptr, 0, view.get()), 0);
    delete cancelled;

    answer = IDOK;
    field = new CTHTML;
    ASSERT_EQ(field->Create(nullptr, 0, view.get()), 1);
    EXPECT_EQ(field->code, u"text"_qs);
    EXPECT_EQ(field->styleSheetPath, u"/css/a.css"_qs);
    EXPECT_EQ(field->bodyClass, u"page"_qs);
    EXPECT_EQ(field->fileMask, u"/up/%file"_qs);
    EXPECT_EQ(field->asXml, 0);
    EXPECT_EQ(field->extra.Find(u"asXml"_qs)->text, u"0"_qs);
    EXPECT_EQ(field->height, field->HeightForLines(1));
    EXPECT_EQ(field->width, 100.0);
    TPropertyDialogs::SetFactory<CPropertiesHTML>(previous);
}
}  // namespace
