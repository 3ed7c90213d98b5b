// The about box: the program's own page in a browser dialog, its version
// text, the size the page asks for, its buttons, and a missing page.
#include "QUOR/AboutBox.h"
#include "tests/QUOR/about/StartSignals.h"
#include "QUOR/HostBus.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include "tests/QUOR/HostFixture.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/WebBrowser2.h"
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <functional>
#include <memory>

namespace {
// A page as the program's folder would carry it.
const char kPage[] =
    "<html><head><title>About</title></head>"
    "<body width=\"400\" height=\"300\" style=\"margin:0\">"
    "<h1>QUOR</h1><p>Version <span id=\"version\">?</span></p>"
    "<button id=\"ButtonOK\">OK</button><button id=\"ButtonCancel\">Cancel</button>"
    "</body></html>";

void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitFor(const std::function<bool()>& condition, int ms = 20000)
{
    for (int i = 0; i < ms / 10 && !condition(); ++i) Spin(10);
    return condition();
}

QVariant Eval(AboutBox* box, const QString& code)
{
    const auto result = BridgePage::Evaluate(box->Browser()->WebControl()->page(), code, 10000);
    EXPECT_TRUE(result.has_value()) << code.toStdString();
    return result.value_or(QVariant());
}

// What the responder saw of the box while it was on screen.
struct Seen {
    bool ready = false;
    QSize shownAt;  // the client area as the box reached the screen, before its page loaded
    QString caption;
    QString version;
    QString body;
    QSize client;
    QSize browser;
    QPoint centre;
    QString error;
    QString ended;  // the message the box would show if its page's process ended
    QString loadAgain;
};

class AboutBoxTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        folder = HostTest::NewProgramFolder();
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(folder);
        app->LoadModules();  // registers "System" and the host's bus glue
        app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
        app->SetActiveLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        app.reset();
        HostTestBase::TearDown();
    }
    void WritePage(const QByteArray& html)
    {
        ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("about")));
        QFile f(folder + QStringLiteral("/about/index.html"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    }
    // A responder that shows the box, waits for its page, notes what it shows
    // and then runs press (a script that clicks a button) or closes it with
    // answer.
    void Respond(const QString& press = QString(), int answer = IDOK)
    {
        ModalSeam::SetResponder([this, press, answer](ModalRequest& r) {
            auto* box = qobject_cast<AboutBox*>(r.dialog);
            if (!box) return int(IDCANCEL);
            box->show();
            seen.shownAt = box->size();
            seen.ready = WaitFor([box] { return box->IsReady(); });
            if (!seen.ready) return int(IDCANCEL);
            QCoreApplication::processEvents();
            seen.caption = box->windowTitle();
            seen.version = Eval(box, QStringLiteral("(function(){var v=document.getElementById('version');"
                                                    "return v ? v.textContent : null;})()"))
                               .toString();
            seen.body = Eval(box, QStringLiteral("document.body.innerText")).toString();
            seen.client = box->size();
            seen.browser = box->Browser()->size();
            seen.centre = box->frameGeometry().center();
            seen.error = box->ErrorText();
            seen.ended = box->Browser()->EndedText();
            seen.loadAgain = box->Browser()->LoadAgainButton()->text();
            if (press.isEmpty()) {
                box->done(answer);
                return answer;
            }
            int result = -1;
            QObject::connect(box, &QDialog::finished, box, [&result](int code) { result = code; });
            Eval(box, press);
            WaitFor([&result] { return result != -1; }, 10000);
            return result;
        });
    }

    QString folder;
    std::unique_ptr<CQUORApp> app;
    Seen seen;
};

TEST(AboutBoxText, VersionAndPageSize)
{
    EXPECT_EQ(AboutBox::VersionText(0), QStringLiteral("2.1760"));
    EXPECT_EQ(AboutBox::VersionText(1234), QStringLiteral("2.1760 server 1234"));

    struct Case {
        const char* width;  // null: attribute missing
        const char* height;
        QSize size;
    };
    // clang-format off
    const Case cases[] = {
        {"400", "300", {400, 300}},   {" 400px", "+300", {400, 300}}, {"0", "300", {}},
        {"400", nullptr, {}},         {nullptr, "300", {}},           {"-400", "300", {}},
        {"wide", "300", {}},          {"", "300", {}},                {"99999999999", "300", {}},
        {"8192", "8192", {8192, 8192}}, {"8193", "10", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width ? c.width : "(none)") + " x " + (c.height ? c.height : "(none)"));
        const QSize got = AboutBox::PageSize(c.width ? QString::fromLatin1(c.width) : QString(),
                                             c.height ? QString::fromLatin1(c.height) : QString());
        EXPECT_EQ(got.isValid(), c.size.isValid());
        if (c.size.isValid()) {
            EXPECT_EQ(got, c.size);
        }
    }
}

// Read from the page's text before it is shown, so that the box reaches the
// screen at that size: a desktop that places windows itself leaves a box that
// grows afterwards where it put the smaller one, its lower edge off the screen.
TEST(AboutBoxText, TheSizeThePagesBodyTagDeclares)
{
    struct Case {
        const char* html;
        QSize size;  // invalid: none
    };
    const Case cases[] = {
        {"<html><body width=\"400\" height=\"300\">x</body></html>", {400, 300}},
        {"<HTML><BODY style='margin:0' HEIGHT='280' WIDTH='420'>", {420, 280}},
        {"<body\n  width=460\n  height=290>", {460, 290}},
        {"<body data-width=\"400\" data-height=\"300\">", {}},
        {"<body width=\"400\">", {}},
        {"<body width=\"0\" height=\"300\">", {}},
        {"<body width=\"99999\" height=\"300\">", {}},
        {"<bodyx width=\"400\" height=\"300\">", {}},
        {"<html><head></head></html>", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        const QSize got = AboutBox::DeclaredSize(QString::fromUtf8(c.html));
        EXPECT_EQ(got.isValid(), c.size.isValid());
        if (c.size.isValid()) {
            EXPECT_EQ(got, c.size);
        }
    }
}

TEST_F(AboutBoxTest, BeforeAnyConnectionTheVersionAloneAndThePageSizeCentred)
{
    WritePage(kPage);
    Respond();
    AboutBox box(app->ServerBuild(), folder);
    EXPECT_EQ(box.DoModal(), IDOK);
    ASSERT_TRUE(seen.ready);
    EXPECT_EQ(seen.version, QStringLiteral("2.1760"));
    EXPECT_EQ(seen.caption, QStringLiteral("About QUOR"));
    // At that size from the moment it reached the screen, before its page loaded.
    EXPECT_EQ(seen.shownAt, QSize(400, 300));
    EXPECT_EQ(seen.client, QSize(400, 300));
    EXPECT_EQ(seen.browser, QSize(400, 300));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((seen.centre - screenCentre).manhattanLength(), 2);
    EXPECT_TRUE(seen.error.isEmpty());
}

TEST_F(AboutBoxTest, TheWebEngineLeavesTheProgramsSignalHandlersInPlace)
{
    // The engine runs its browser side in this process: once it has shown a page, the crash
    // report and the orderly end must still be the ones to take their signals.
    WritePage(kPage);
    Respond();
    AboutBox box(0, folder);
    EXPECT_EQ(box.DoModal(), IDOK);
    ASSERT_TRUE(seen.ready);
    EXPECT_EQ(SignalsTakenSinceStart(), std::vector<int>{});
}

TEST_F(AboutBoxTest, ThePageEndedMessageIsInTheChosenLanguage)
{
    WritePage(kPage);
    Respond();
    AboutBox box(0, folder);
    EXPECT_EQ(box.DoModal(), IDOK);
    ASSERT_TRUE(seen.ready);
    EXPECT_EQ(seen.ended, QStringLiteral("The page stopped working: its process ended."));
    EXPECT_EQ(seen.loadAgain, QStringLiteral("Load again"));
}

TEST_F(AboutBoxTest, TheAboutCommandShowsTheServerBuildOnceReported)
{
    WritePage(kPage);
    DataStruct d = MakeCommand(u"SetServerBuild");
    d.value = 1234;
    ASSERT_EQ(HostBus::BusSend(HostBus::BusFind(u"System"), &d, nullptr), 1);
    auto* frame = new CMainFrame(app.get());
    app->SetMainFrame(frame);
    Respond();
    EXPECT_TRUE(frame->OnCommand(HostCommand::About));
    ASSERT_TRUE(seen.ready);
    EXPECT_EQ(seen.version, QStringLiteral("2.1760 server 1234"));
    ASSERT_EQ(ModalSeam::Shown().size(), 1);
    EXPECT_EQ(ModalSeam::Shown()[0].kind, QStringLiteral("AboutBox"));
}

// The about command shows the page of the interface's language where the
// program has one, else the page beside it; a language that is no plain name
// names no folder.
TEST_F(AboutBoxTest, TheAboutCommandShowsThePageOfTheChosenLanguage)
{
    WritePage("<html><body><p>In English</p></body></html>");
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("about/ru")));
    QFile ru(folder + QStringLiteral("/about/ru/index.html"));
    ASSERT_TRUE(ru.open(QIODevice::WriteOnly));
    ru.write(QStringLiteral("<html><body><p>По-русски</p></body></html>").toUtf8());
    ru.close();
    struct Case {
        const char* language;
        const char* shown;
    };
    for (const Case& c : {Case{"ru", "По-русски"}, Case{"en", "In English"}}) {
        SCOPED_TRACE(c.language);
        // The interface's language is the one the program started in.
        app.reset();
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(folder);
        app->LoadModules();
        app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
        app->SetActiveLanguage(QString::fromLatin1(c.language));
        auto* frame = new CMainFrame(app.get());
        app->SetMainFrame(frame);
        Respond();
        EXPECT_TRUE(frame->OnCommand(HostCommand::About));
        ASSERT_TRUE(seen.ready);
        EXPECT_EQ(seen.body.trimmed(), QString::fromUtf8(c.shown));
    }
    AboutBox box(0, folder);
    box.SetLanguage(QStringLiteral("../about/ru"));
    EXPECT_EQ(box.PagePath(), folder + QStringLiteral("/about/index.html"));
}

TEST_F(AboutBoxTest, ThePageButtonsEndTheBox)
{
    WritePage(kPage);
    struct Case {
        const char* button;
        int result;
    };
    for (const Case& c : {Case{"ButtonOK", IDOK}, Case{"ButtonCancel", IDCANCEL}}) {
        SCOPED_TRACE(c.button);
        Respond(QStringLiteral("document.getElementById('%1').click(); true").arg(QLatin1String(c.button)), -2);
        AboutBox box(0, folder);
        EXPECT_EQ(box.DoModal(), c.result);
        EXPECT_TRUE(seen.ready);
    }
}

// The page's view holds the keys, yet Escape and Enter end the box as they
// end any dialog: the page only tells about the program.
TEST_F(AboutBoxTest, EscapeAndEnterInThePageEndTheBox)
{
    WritePage(kPage);
    struct Case {
        Qt::Key key;
        int result;
    };
    for (const Case& c : {Case{Qt::Key_Escape, IDCANCEL}, Case{Qt::Key_Return, IDOK}, Case{Qt::Key_Enter, IDOK}}) {
        SCOPED_TRACE(c.key);
        seen.ready = false;
        ModalSeam::SetResponder([this, &c](ModalRequest& r) {
            auto* box = qobject_cast<AboutBox*>(r.dialog);
            if (!box) return int(IDCANCEL);
            box->show();
            box->activateWindow();
            seen.ready = WaitFor([box] { return box->IsReady(); });
            if (!seen.ready) return -3;
            QWidget* keys = box->Browser()->WebControl()->focusProxy();
            if (!keys) keys = box->Browser()->WebControl();
            keys->setFocus();
            int result = -1;
            QObject::connect(box, &QDialog::finished, box, [&result](int code) { result = code; });
            QTest::keyClick(keys, c.key);  // through the shortcuts, then to the focus
            WaitFor([&result] { return result != -1; }, 5000);
            return result;
        });
        AboutBox box(0, folder);
        EXPECT_EQ(box.DoModal(), c.result);
        EXPECT_TRUE(seen.ready);
    }
}

TEST_F(AboutBoxTest, APageWithoutSizeOrVersionIsShownAsItIsAtTheBoxSize)
{
    WritePage("<html><body><p>Just a page</p></body></html>");
    Respond();
    AboutBox box(0, folder);
    EXPECT_EQ(box.DoModal(), IDOK);
    ASSERT_TRUE(seen.ready);
    EXPECT_EQ(seen.client, QSize(AboutBox::kWidth, AboutBox::kHeight));
    EXPECT_EQ(seen.body.trimmed(), QStringLiteral("Just a page"));
    EXPECT_TRUE(seen.error.isEmpty());
}

TEST_F(AboutBoxTest, NoReadablePageLeavesTheBoxAtItsSizeWithAnErrorText)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    // clang-format off
    const Case cases[] = {
        {"missing", [] {}},
        {"a folder", [this] { QDir(folder).mkpath(QStringLiteral("about/index.html")); }},
        {"too big", [this] { WritePage(QByteArray(AboutBox::kMaxPageSize + 1, 'x')); }},
        {"a link to /dev/zero",
         [this] {
             QDir(folder).mkpath(QStringLiteral("about"));
             QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/about/index.html"));
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder + QStringLiteral("/about")).removeRecursively();
        c.prepare();
        seen = Seen();
        Respond();
        AboutBox box(0, folder);
        EXPECT_EQ(box.DoModal(), IDOK);
        ASSERT_TRUE(seen.ready);
        EXPECT_EQ(seen.client, QSize(AboutBox::kWidth, AboutBox::kHeight));
        const QString expected =
            QStringLiteral("The about page could not be read: ") + folder + QStringLiteral("/about/index.html");
        EXPECT_EQ(seen.error, expected);
        EXPECT_EQ(seen.body.trimmed(), expected);
    }
}
}  // namespace
