// The edited page's view: the page's own scripts never run, the program's
// code runs apart from them, the modified test, page ready and "app:" links.
#include "Vellamor/html/EditorHTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/PageGuard.h"
#include <QWebEngineScript>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineSettings>
#include <memory>

using namespace HtmlTest;

namespace {
// A page whose scripts, if they ran, would leave marks on the root element.
const QString kArmedPage = QStringLiteral(
    "<html><head><script>document.documentElement.setAttribute('data-script', '1');</script></head>"
    "<body><img src=x onerror=\"document.documentElement.setAttribute('data-onerror', '1')\">"
    "<p id=p>plain text</p></body></html>");
const QString kMarks = QStringLiteral(
    "[document.documentElement.getAttribute('data-script'), document.documentElement.getAttribute('data-onerror')]"
    ".join(',')");

// Counts its beeps instead of beeping.
class TestHtmlCtrl : public CHtmlCtrl {
public:
    using CHtmlCtrl::CHtmlCtrl;
    int beeps = 0;
    QStringList commands;
    void OnAppCmd(const QString& command) override
    {
        commands << command;
        CHtmlCtrl::OnAppCmd(command);
    }

protected:
    void Beep() override { ++beeps; }
};

class HtmlCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalSeam::SetResponder([](ModalRequest&) { return int(IDOK); });
        ModalSeam::ClearShown();
        window.resize(500, 400);
        ctrl = new TestHtmlCtrl(&window);
        ctrl->setGeometry(0, 0, 500, 400);
        // Shown, as the editor's pages are: a hidden page answers the
        // program's code only after seconds.
        ShowWindow();
    }
    void TearDown() override { ModalSeam::SetResponder({}); }
    // Writes the page and waits until the view has declared it ready.
    bool Show(const QString& html)
    {
        QSignalSpy ready(ctrl, &CHtmlCtrl::pageReady);
        return LoadBy(ctrl->page(), [&] { ctrl->ShowHtml(html); }) && (ready.count() > 0 || ready.wait(10000));
    }
    void ShowWindow()
    {
        if (window.isVisible()) return;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(WaitFor([&] { return ctrl->focusProxy() != nullptr; }));
    }
    QVariant Run(const QString& code) { return AppEval(ctrl->page(), code); }

    OwnerWindow window;
    TestHtmlCtrl* ctrl = nullptr;
};

TEST_F(HtmlCtrlTest, StoredScriptsAndEventAttributesNeverRun)
{
    ASSERT_TRUE(Show(kArmedPage));
    Spin(300);  // the picture's error would have been reported by now
    EXPECT_EQ(Run(kMarks).toString(), QStringLiteral(","));
    EXPECT_FALSE(ctrl->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));

    // The check itself sees the marks where page scripts do run.
    CEditorHTML scripted;
    scripted.show();
    ASSERT_TRUE(LoadBy(scripted.Page(), [&] { scripted.ShowHTML(kArmedPage); }));
    EXPECT_TRUE(WaitFor([&] { return AppEval(scripted.Page(), kMarks).toString() == u"1,1"; }));
}

TEST_F(HtmlCtrlTest, ProgramCodeEditsThePageFromItsOwnWorld)
{
    ASSERT_TRUE(Show(kArmedPage));
    ASSERT_TRUE(Run(QStringLiteral("document.designMode = 'on';"
                                   "var r = document.createRange();"
                                   "r.selectNodeContents(document.getElementById('p'));"
                                   "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                                   "document.execCommand('bold')"))
                    .toBool());
    const std::optional<QVariant> body = ctrl->Run(QStringLiteral("document.body.innerHTML"));
    ASSERT_TRUE(body.has_value());
    EXPECT_TRUE(body->toString().contains(QStringLiteral("<b>plain text</b>"))) << body->toString().toStdString();
    EXPECT_EQ(Run(kMarks).toString(), QStringLiteral(","));
}

// What the program keeps in the page's application world stays apart from
// the page's own scripts; the document is the same for both.
TEST_F(HtmlCtrlTest, ApplicationWorldIsApartFromThePageScripts)
{
    CEditorHTML scripted;
    scripted.show();
    ASSERT_TRUE(LoadBy(scripted.Page(), [&] { scripted.ShowHTML(QStringLiteral("<body><p id=p>x</p></body>")); }));
    AppEval(scripted.Page(), QStringLiteral("window.kept = 42; document.getElementById('p').id = 'q'; 0"));
    EXPECT_EQ(MainEval(scripted.Page(), QStringLiteral("typeof window.kept")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(MainEval(scripted.Page(), QStringLiteral("document.getElementById('q') !== null")).toBool(), true);
    EXPECT_EQ(AppEval(scripted.Page(), QStringLiteral("window.kept")).toInt(), 42);
}

TEST_F(HtmlCtrlTest, ModifiedFollowsTheBodyAndTheDeclarations)
{
    ASSERT_TRUE(Show(QStringLiteral("<html><body contenteditable=true><p id=p>text</p></body></html>")));
    EXPECT_FALSE(ctrl->IsModified()) << "a fresh page";

    ctrl->SetModified(true);
    EXPECT_TRUE(ctrl->IsModified()) << "declared modified, page unchanged";
    ctrl->SetModified(false);
    EXPECT_FALSE(ctrl->IsModified()) << "declared not modified";

    // Typing, as the user does it.
    const QRect p = ElementRect(ctrl->page(), QStringLiteral("#p"));
    ASSERT_FALSE(p.isEmpty());
    QTest::mouseClick(ctrl->focusProxy(), Qt::LeftButton, {}, p.center());
    QTest::keyClicks(ctrl->focusProxy(), QStringLiteral("abc"));
    ASSERT_TRUE(WaitFor([&] { return Run(QStringLiteral("document.body.innerText")).toString().contains(u"abc"); }));
    EXPECT_TRUE(ctrl->IsModified()) << "after typing";
    ctrl->SetModified(false);
    EXPECT_FALSE(ctrl->IsModified()) << "typed text declared saved";

    // Without a BODY nothing is modified, whatever was declared.
    ASSERT_TRUE(
        Run(QStringLiteral("document.documentElement.removeChild(document.body); document.body === null")).toBool());
    EXPECT_FALSE(ctrl->IsModified());
    ctrl->SetModified(true);
    EXPECT_FALSE(ctrl->IsModified());
}

TEST_F(HtmlCtrlTest, EachLoadTellsTheWindowAboveThatThePageIsReady)
{
    QSignalSpy ready(ctrl, &CHtmlCtrl::pageReady);
    ASSERT_TRUE(Show(QStringLiteral("<body>one</body>")));
    ASSERT_TRUE(WaitFor([&] { return window.commands.size() == 1; }));
    ASSERT_TRUE(Show(QStringLiteral("<body>two</body>")));
    ASSERT_TRUE(WaitFor([&] { return window.commands.size() == 2; }));
    for (const Command& c : window.commands) {
        EXPECT_EQ(c.id, CHtmlCtrl::kPageReady);
        EXPECT_EQ(c.code, 0);
        EXPECT_EQ(c.control, nullptr);
    }
    EXPECT_EQ(ready.count(), 2);
    EXPECT_FALSE(ctrl->IsModified()) << "the snapshot is of the new page";
}

// A view closed as its page finishes loading: the page answers the view's
// question about the loaded document from its destructor, while the view is
// half gone, and that answer goes nowhere.
TEST_F(HtmlCtrlTest, AViewClosedAsItsPageFinishesLoadingTakesNoLateAnswer)
{
    QPointer<TestHtmlCtrl> view(ctrl);
    // Connected after the view's own handler, which has asked its question by then.
    QObject::connect(ctrl->page(), &QWebEnginePage::loadFinished, ctrl, [this] {
        ctrl->deleteLater();
        ctrl = nullptr;
    });
    ctrl->ShowHtml(QStringLiteral("<body>closing</body>"));
    ASSERT_TRUE(WaitFor([&] { return view.isNull(); }));
    QTest::qWait(200);
    EXPECT_TRUE(window.commands.empty()) << "no page-ready from a view that is gone";
}

// A long page goes through the page scheme and is still edited with scripts off.
TEST_F(HtmlCtrlTest, LongPageIsShownWithScriptsOff)
{
    const QString filler = QString(u'\u0436').repeated(400000);
    ASSERT_TRUE(Show(kArmedPage.left(kArmedPage.indexOf(u"</body>")) + QStringLiteral("<p>") + filler +
                     QStringLiteral("</p></body></html>")));
    EXPECT_EQ(ctrl->page()->url().scheme(), QStringLiteral("quor-page"));
    EXPECT_EQ(Run(QStringLiteral("document.body.innerText.length > 400000")).toBool(), true);
    Spin(300);
    EXPECT_EQ(Run(kMarks).toString(), QStringLiteral(","));
}

struct AppLinkCase {
    const char* what;
    const char* href;
    const char* command;  // what reaches OnAppCmd; "" for nothing
    int beeps;
    bool unexpectedBox;
    bool minimised;
};

class AppLinks : public HtmlCtrlTest, public ::testing::WithParamInterface<AppLinkCase> {};

TEST_P(AppLinks, RunTheCommandAndStayOnThePage)
{
    const AppLinkCase& c = GetParam();
    ASSERT_TRUE(Show(QStringLiteral("<body><a id=a href=\"%1\" style=\"display:block;width:200px;height:40px\">go</a>"
                                    "</body>")
                         .arg(QString::fromUtf8(c.href))));
    const QUrl before = ctrl->page()->url();
    ASSERT_EQ(Run(QStringLiteral("window.sameDocument = 1")).toInt(), 1);
    ctrl->SetModified(true);
    QSignalSpy ready(ctrl, &CHtmlCtrl::pageReady);
    auto* guarded = qobject_cast<GuardedPage*>(ctrl->page());
    ASSERT_TRUE(guarded);
    QSignalSpy refused(guarded, &GuardedPage::refused);

    const QRect link = ElementRect(ctrl->page(), QStringLiteral("#a"));
    ASSERT_FALSE(link.isEmpty());
    QTest::mouseClick(ctrl->focusProxy(), Qt::LeftButton, {}, link.center());
    if (*c.command) {
        ASSERT_TRUE(WaitFor([&] { return !ctrl->commands.isEmpty(); }));
    }
    Spin(300);

    EXPECT_EQ(ctrl->commands, *c.command ? QStringList{QString::fromUtf8(c.command)} : QStringList{});
    EXPECT_EQ(ctrl->beeps, c.beeps);
    const QList<ModalRequest> shown = ModalSeam::Shown();
    ASSERT_EQ(shown.size(), c.unexpectedBox ? 1 : 0);
    if (c.unexpectedBox) {
        EXPECT_EQ(shown[0].caption, QStringLiteral("Unexpected Command"));
        EXPECT_EQ(shown[0].text, QString::fromUtf8(c.command));
        EXPECT_EQ(shown[0].style & MB_ICONMASK, unsigned(MB_ICONQUESTION));
    }
    EXPECT_EQ(window.isMinimized(), c.minimised);
    // The page stays and nothing went out.
    EXPECT_EQ(ctrl->page()->url(), before);
    EXPECT_EQ(Run(QStringLiteral("window.sameDocument")).toInt(), 1);
    EXPECT_EQ(ready.count(), 0) << "no new document";
    EXPECT_TRUE(ctrl->IsModified()) << "the edited page's state stays";
    EXPECT_EQ(window.commands.size(), 1u) << "page ready of the first load only";
    if (*c.command) {
        EXPECT_EQ(refused.count(), 0);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Edit, AppLinks,
    ::testing::Values(
        AppLinkCase{"beep", "app:Beep", "Beep", 1, false, false},
        AppLinkCase{"scheme_in_capitals", "APP:Beep", "Beep", 1, false, false},
        AppLinkCase{"command_in_other_case", "app:beep", "beep", 0, true, false},
        AppLinkCase{"unknown_command", "app:Format", "Format", 0, true, false},
        AppLinkCase{"minimise", "app:Minimise", "Minimise", 0, false, true},
        AppLinkCase{"unknown_scheme", "quor-nothing:Beep", "", 0, false, false}),
    [](const auto& test) { return std::string(test.param.what); });
// clang-format on

// A stored page that navigates to "app:" by itself, every way it can
// without scripts: frames by the hundred, a refresh of the page or of a
// frame, a form, objects and pictures. None of it is the user's: no command,
// no box. A link the user clicks on the same page runs its one command.
TEST_F(HtmlCtrlTest, OnlyALinkTheUserFollowsRunsACommand)
{
    QString frames;
    for (int i = 0; i < 300; ++i) frames += QStringLiteral("<iframe src=\"app:Frame%1\"></iframe>").arg(i);
    const struct {
        const char* what;
        QString head;
        QString body;
    } cases[] = {
        {"300 frames", QString(), frames},
        {"a refresh of the page", QStringLiteral("<meta http-equiv=refresh content=\"0;url=app:Refresh\">"), QString()},
        {"a refresh of a frame", QString(),
         QStringLiteral("<iframe srcdoc=\"<meta http-equiv=refresh content='0;url=app:Framed'>\"></iframe>")},
        {"a form, objects and a picture", QString(),
         QStringLiteral("<form id=f action=\"app:Form\"><input type=image src=x></form>"
                        "<object data=\"app:Object\"></object><embed src=\"app:Embed\"><img src=\"app:Picture\">")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ctrl->commands.clear();
        ctrl->beeps = 0;
        ModalSeam::ClearShown();
        // A refused refresh may end the document's load early: the document
        // showing is what is waited for.
        ctrl->ShowHtml(QStringLiteral("<html><head>") + c.head + QStringLiteral("</head><body>") +
                       QStringLiteral("<a id=a href=\"app:Beep\" style=\"display:block;width:200px;height:40px\">") +
                       QString::fromLatin1(c.what) + QStringLiteral("</a>") + c.body +
                       QStringLiteral("</body></html>"));
        // Once seen, it stands: a page still busy with its frames may not answer every question.
        bool shown = false;
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto text = BridgePage::Evaluate(
                    ctrl->page(),
                    QStringLiteral("document.getElementById('a') && document.getElementById('a').textContent"),
                    QWebEngineScript::ApplicationWorld, 1000);
                return shown = shown || (text && text->toString() == QLatin1String(c.what));
            },
            30000));
        const QRect link = ElementRect(ctrl->page(), QStringLiteral("#a"));
        ASSERT_FALSE(link.isEmpty());
        Spin(1500);  // the refreshes are due at once
        EXPECT_EQ(ctrl->commands, QStringList{});
        EXPECT_EQ(ModalSeam::Shown().size(), 0);

        QTest::mouseClick(ctrl->focusProxy(), Qt::LeftButton, {}, link.center());
        ASSERT_TRUE(WaitFor([&] { return !ctrl->commands.isEmpty(); }));
        Spin(500);
        EXPECT_EQ(ctrl->commands, QStringList{QStringLiteral("Beep")});
        EXPECT_EQ(ctrl->beeps, 1);
    }
}

// A command's box is up: what the user does in the page meanwhile starts no
// second command and no second box.
TEST_F(HtmlCtrlTest, ACommandRunsWhileNoOtherIs)
{
    ASSERT_TRUE(
        Show(QStringLiteral("<body><a id=a href=\"app:Format\" style=\"display:block;width:200px;height:40px\">"
                            "go</a></body>")));
    const QRect link = ElementRect(ctrl->page(), QStringLiteral("#a"));
    ASSERT_FALSE(link.isEmpty());
    int boxes = 0;
    ModalSeam::SetResponder([&](ModalRequest&) {
        if (++boxes == 1) {
            // The link followed again while the first box stands.
            QTest::mouseClick(ctrl->focusProxy(), Qt::LeftButton, {}, link.center());
            Spin(1500);
        }
        return int(IDOK);
    });
    QTest::mouseClick(ctrl->focusProxy(), Qt::LeftButton, {}, link.center());
    ASSERT_TRUE(WaitFor([&] { return boxes > 0; }));
    Spin(1000);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(ctrl->commands, QStringList{QStringLiteral("Format")});
}

TEST_F(HtmlCtrlTest, UnknownSchemesNeverGoToTheDesktop)
{
    EXPECT_EQ(ctrl->page()->settings()->unknownUrlSchemePolicy(), QWebEngineSettings::DisallowUnknownUrlSchemes);
    CEditorHTML scripted;
    EXPECT_EQ(scripted.Page()->settings()->unknownUrlSchemePolicy(), QWebEngineSettings::DisallowUnknownUrlSchemes);
}
}  // namespace
