// Loading the libraries of the folder "DLL", starting Main, the new
// connection window, the end of the program and the unloading.
#include "tests/support/TestSupport.h"
#include "QUOR/HostBus.h"
#include "tests/QUOR/HostFixture.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTimer>
#include <dlfcn.h>
#include <sys/stat.h>
#include <memory>

namespace {
// Runs the host in-process on a scratch program folder: fixture libraries are put in its "DLL"
// folder, CQUORApp loads them, starts Main, opens connection windows through it and unloads.
// Results are read from two sides, the host's own state (bus handles, sub-windows, recorded
// message boxes) and a log file whose path the environment carries to the fixtures. Each test must
// install its files before LoadModules, and StartMain or OnFileNew come after that. InitInstance
// covers the whole start by itself, but leaves the modules to the event loop.
bool IsLoaded(const QString& path)
{
    // RTLD_NOLOAD gives a handle only for a library already in the process, so asking never loads
    // it. A handle that is returned adds a reference; without the dlclose the query itself would
    // keep the library in memory and spoil the checks after an unload.
    void* h = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h) ::dlclose(h);
    return h != nullptr;
}

class ModuleTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        folder = HostTest::NewProgramFolder();
        log = HostTest::PrivateDir() + QStringLiteral("/fixture.log");
        qputenv("QUOR_FIXTURE_LOG", QFile::encodeName(log));
        // A value left in the environment would keep Main from giving a window in every test here.
        qunsetenv("QUOR_FIXTURE_NO_WINDOW");
        // The host that the fixture windows accept links for; the hand-over test relies on it
        // being "h".
        qputenv("QUOR_FIXTURE_TAKE_HOST", "h");
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(folder);
        // Keeps a start that has to wait for Main short; tests that measure the wait set their own
        // interval.
        app->SetMainWaitInterval(std::chrono::milliseconds(5));
    }
    void TearDown() override
    {
        // The app goes first, while the log variable and the base class's set-up are still in
        // place for whatever its destruction does.
        app.reset();
        qunsetenv("QUOR_FIXTURE_LOG");
        qunsetenv("QUOR_FIXTURE_TAKE_HOST");
        HostTestBase::TearDown();
    }
    void Install(std::initializer_list<const char*> names)
    {
        for (const char* n : names) HostTest::InstallFixture(folder, QString::fromLatin1(n));
    }
    // The log without the process ids.
    QStringList Events() const
    {
        QStringList out;
        // Cuts at the first space only, so an entry keeps its own: "4242 forward Exit Grid 1"
        // becomes "forward Exit Grid 1".
        for (const QString& l : HostTest::ReadLines(log)) out << l.section(u' ', 1);
        return out;
    }

    QString folder;
    QString log;
    std::unique_ptr<CQUORApp> app;
};

TEST_F(ModuleTest, ABadFileGetsOneBoxTheOthersStillLoad)
{
    Install({"Communicator", "NoExport"});
    const QString broken = folder + QStringLiteral("/DLL/Broken.so");
    {
        // The inner scope closes the file, which flushes the text to disk before LoadModules meets
        // it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a library\n");
    }
    // Not a module by its name: never looked at.
    QFile::copy(QStringLiteral(QUOR_FIXTURE_DIR "/Grid.so"), folder + QStringLiteral("/DLL/Grid.so.bak"));

    app->LoadModules();

    const QList<ModalRequest> shown = ModalSeam::Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Error loading DLL"));
    // Only the icon bits are compared, so the box's buttons do not matter here.
    EXPECT_EQ(shown[0].style & MB_ICONMASK, unsigned(MB_ICONWARNING));
    EXPECT_TRUE(shown[0].text.startsWith(broken + QStringLiteral("\n\nLoad failed with code: ")))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Broken.so:")));  // the loader's own reason follows

    // Communicator and NoExport. NoExport counts as loaded and causes no box; Broken.so is not in
    // the list.
    EXPECT_EQ(app->LoadedModules().size(), 2u);
    EXPECT_TRUE(IsLoaded(folder + QStringLiteral("/DLL/NoExport.so")));
    EXPECT_FALSE(IsLoaded(folder + QStringLiteral("/DLL/Grid.so.bak")));
    // The handle's number sits in the upper 32 bits, and "System" gets the first one: 1 << 32,
    // with the lower half zero.
    EXPECT_EQ(HostBus::BusFind(u"System"), BusHandle(1) << 32);
    const BusHandle communicator = HostBus::BusFind(u"Communicator");
    ASSERT_NE(communicator, 0u);
    DataStruct ping = MakeCommand(u"Ping");
    // The same struct serves as request and as reply, so the answer is read back from ping.value.
    EXPECT_EQ(HostBus::BusSend(communicator, &ping, &ping), 1);
    EXPECT_EQ(ping.value, 7);
}

TEST_F(ModuleTest, UnloadingFreesTheLibrariesAndEmptiesTheBus)
{
    Install({"Communicator", "NoExport"});
    app->LoadModules();
    app->UnloadModules();
    EXPECT_TRUE(app->LoadedModules().empty());
    EXPECT_FALSE(IsLoaded(folder + QStringLiteral("/DLL/Communicator.so")));
    EXPECT_FALSE(IsLoaded(folder + QStringLiteral("/DLL/NoExport.so")));
    EXPECT_EQ(HostBus::BusFind(u"System"), 0u);
    EXPECT_EQ(HostBus::BusFind(u"Communicator"), 0u);
    EXPECT_EQ(HostBus::BusHandlesInUse(), 0u);
    // A reload registers everything again, with new numbers.
    app->LoadModules();
    // Numbers go on counting across an unload: the first load gave 1 to "System" and 2 to
    // "Communicator", so "System" now gets 3. A handle kept from before the unload therefore does
    // not match the new "System".
    EXPECT_EQ(HostBus::BusFind(u"System"), BusHandle(3) << 32);
    EXPECT_NE(HostBus::BusFind(u"Communicator"), 0u);
}

TEST_F(ModuleTest, LanguageFilesLoadAfterTheModulesAndModuleFilesWin)
{
    HostTest::WriteUtf16(folder + QStringLiteral("/QUOR.lang"),
                         QStringLiteral("<l><en><Grid><a>host</a><b>host</b></Grid></en></l>"));
    HostTest::WriteUtf16(folder + QStringLiteral("/DLL/Grid.lang"),
                         QStringLiteral("<l><en><Grid><a>grid</a></Grid></en></l>"));
    HostTest::WriteUtf16(folder + QStringLiteral("/DLL/Zed.lang"),
                         QStringLiteral("<l><en><Grid><b>zed</b></Grid></en></l>"));
    // No library is installed; the language files load without one. Key "a" goes from "host" to
    // "grid" and "b" from "host" to "zed". Both survive only if files merge key by key: replacing
    // the whole Grid section would lose one of the two.
    app->LoadModules();
    app->SetActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(app->TranslateText(QStringLiteral("Grid"), QStringLiteral("a")), QStringLiteral("grid"));
    EXPECT_EQ(app->TranslateText(QStringLiteral("Grid"), QStringLiteral("b")), QStringLiteral("zed"));
}

TEST_F(ModuleTest, LanguageFilesThatAreNoFilesAreReportedAndTheStartGoesOn)
{
    // The host's own file a FIFO (nobody writes to it), and beside a real plug-in
    // file one that reaches /dev/zero and one that is a FIFO.
    const QString host = folder + QStringLiteral("/QUOR.lang");
    ASSERT_EQ(::mkfifo(QFile::encodeName(host).constData(), 0600), 0);
    const QString zero = folder + QStringLiteral("/DLL/Zero.lang");
    // The link itself is harmless to look at; the check has to follow it to its target. Reading
    // /dev/zero would never reach an end, and opening a FIFO for reading would block without a
    // writer.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = folder + QStringLiteral("/DLL/Fifo.lang");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    HostTest::WriteUtf16(folder + QStringLiteral("/DLL/Grid.lang"),
                         QStringLiteral("<l><en><Grid><a>grid</a></Grid></en></l>"));
    Install({"Main"});

    app->LoadModules();
    // The host's file is reported first, then those in "DLL" by name: Fifo before Zero, although
    // Zero was created first.
    EXPECT_EQ(HostTest::Boxes(),
              (QStringList{QStringLiteral("QUOR|Error processing ") + host + QStringLiteral(": not a regular file"),
                           QStringLiteral("QUOR|Error processing ") + fifo + QStringLiteral(": not a regular file"),
                           QStringLiteral("QUOR|Error processing ") + zero + QStringLiteral(": not a regular file")}));
    app->SetActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(app->TranslateText(QStringLiteral("Grid"), QStringLiteral("a")), QStringLiteral("grid"));
    EXPECT_TRUE(app->StartMain());
}

TEST_F(ModuleTest, WithoutMainTheWaitGivesUpAfterTenLooks)
{
    // Ten waits of 20 ms make 200 ms. The floor of 190 allows for timer rounding and still lies
    // above nine waits (180); the wide ceiling allows for a busy machine.
    app->SetMainWaitInterval(std::chrono::milliseconds(20));
    Install({"Communicator"});
    app->LoadModules();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(app->StartMain());
    EXPECT_GE(t.elapsed(), 190);
    EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(ModuleTest, MainGetsInitAndIsFoundAtOnce)
{
    // Longer than the 90 ms allowed below, so even a single wait would fail the test.
    app->SetMainWaitInterval(std::chrono::milliseconds(100));
    Install({"Main"});
    app->LoadModules();
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(app->StartMain());
    EXPECT_LT(t.elapsed(), 90);  // found at the first look, before any wait
    EXPECT_EQ(Events(), QStringList{QStringLiteral("Init")});
}

TEST_F(ModuleTest, ExitGoesToMainWhichForwardsItInOrder)
{
    Install({"Tree", "Main", "Grid", "Communicator"});
    app->LoadModules();
    app->ExitInstance();
    // The modules are told in name order, not in the order of installation, and "System" comes
    // last. The number closing a "forward" entry is the result of the send, 1 where the module
    // handled it.
    EXPECT_EQ(Events(), (QStringList{
                            QStringLiteral("Exit Communicator"),
                            QStringLiteral("forward Exit Communicator 1"),
                            QStringLiteral("Exit Grid"),
                            QStringLiteral("forward Exit Grid 1"),
                            QStringLiteral("Exit Tree"),
                            QStringLiteral("forward Exit Tree 1"),
                            // "System" is reached and does not handle it.
                            QStringLiteral("forward Exit System 0"),
                        }));
}

TEST_F(ModuleTest, NewConnectionWindowComesFromMain)
{
    Install({"Main"});
    app->LoadModules();
    auto* frame = new CMainFrame(app.get());
    app->SetMainFrame(frame);
    EXPECT_TRUE(frame->NewConnectionAction()->isEnabled());

    app->OnFileNew();
    ASSERT_EQ(frame->MdiClient()->subWindowList().size(), 1);
    EXPECT_EQ(frame->MdiClient()->subWindowList()[0]->widget()->windowTitle(), QStringLiteral("connection"));
    // Both names come with Main's answer; when Main gives none, the menu name stays empty.
    EXPECT_EQ(app->ChildMenuName(), QStringLiteral("IDR_MAIN_MAINWINDOW"));
    EXPECT_EQ(app->ChildAcceleratorName(), QStringLiteral("IDR_MAIN_ACCEL"));
    EXPECT_FALSE(frame->NewConnectionAction()->isEnabled());  // Ctrl+N only while none is open
    EXPECT_EQ(Events(), (QStringList{QStringLiteral("GetRuntimeClass ChildFrame"), QStringLiteral("window")}));

    // A disabled QAction ignores trigger(), so the count stays at one.
    frame->NewConnectionAction()->trigger();
    EXPECT_EQ(frame->MdiClient()->subWindowList().size(), 1);
    app->OnFileNew();  // the menu command has no such limit
    EXPECT_EQ(frame->MdiClient()->subWindowList().size(), 2);
}

// The start shows the main window first; the modules load once its first exposure has been
// handled, and then the first connection window comes, as before.
TEST_F(ModuleTest, TheMainWindowShowsBeforeTheModulesLoad)
{
    Install({"Main"});
    HostTest::WriteUtf16(folder + QStringLiteral("/QUOR.lang"),
                         QStringLiteral("<l><en><System><about>host text</about></System></en></l>"));
    HostTest::WriteUtf16(folder + QStringLiteral("/DLL/Main.lang"),
                         QStringLiteral("<l><en><Main><a>module text</a></Main></en></l>"));
    // The temporary QSettings is destroyed at the end of the statement and writes the value out
    // then, so InitInstance finds the language already in the profile.
    std::unique_ptr<QSettings>(CQUORApp::NewProfile())->setValue(QStringLiteral("locale/language"), "en");
    ASSERT_TRUE(app->InitInstance({QStringLiteral("QUOR")}));
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    // The window's own texts are there; nothing of the modules yet.
    EXPECT_EQ(app->TranslateText(QStringLiteral("System"), QStringLiteral("about")), QStringLiteral("host text"));
    EXPECT_TRUE(app->LoadedModules().empty());
    EXPECT_EQ(HostBus::BusFind(u"Main"), 0u);
    EXPECT_TRUE(Events().isEmpty());

    // The module loading was put off to the event loop, so it happens during this wait.
    TestSupport::WaitUntil([&] { return !frame->MdiClient()->subWindowList().isEmpty(); }, 10000);
    EXPECT_EQ(app->LoadedModules().size(), 1u);
    EXPECT_NE(HostBus::BusFind(u"Main"), 0u);
    EXPECT_EQ(app->TranslateText(QStringLiteral("Main"), QStringLiteral("a")), QStringLiteral("module text"));
    EXPECT_EQ(app->TranslateText(QStringLiteral("System"), QStringLiteral("about")), QStringLiteral("host text"));
    EXPECT_EQ(frame->MdiClient()->subWindowList().size(), 1);
    EXPECT_EQ(Events(), (QStringList{QStringLiteral("Init"), QStringLiteral("GetRuntimeClass ChildFrame"),
                                     QStringLiteral("window")}));
    EXPECT_TRUE(HostTest::Boxes().isEmpty()) << HostTest::Boxes().join(u'\n').toStdString();
    app->ExitInstance();
}

// Without Main the box comes after the window has shown, and the event loop ends with 1.
TEST_F(ModuleTest, WithoutMainTheStartEndsWithABoxAfterTheWindowShows)
{
    Install({"Communicator"});
    app->SetMainWaitInterval(std::chrono::milliseconds(1));
    ASSERT_TRUE(app->InitInstance({QStringLiteral("QUOR")}));
    // Ends the loop with 99 if the program does not end it itself, so a hang shows as a wrong exit
    // code instead of blocking the run.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    bound.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 1);
    EXPECT_EQ(app->ExitCode(), 1);
    EXPECT_EQ(HostTest::Boxes(), QStringList{QStringLiteral("Message|Main initialization fail!")});
    // The failed start has already unloaded Communicator when the loop returns, before
    // ExitInstance is called.
    EXPECT_TRUE(app->LoadedModules().empty());
    app->ExitInstance();
}

TEST_F(ModuleTest, NoAnswerFromMainMakesNoWindow)
{
    qputenv("QUOR_FIXTURE_NO_WINDOW", "1");
    Install({"Main"});
    app->LoadModules();
    auto* frame = new CMainFrame(app.get());
    app->SetMainFrame(frame);
    app->OnFileNew();
    EXPECT_TRUE(frame->MdiClient()->subWindowList().isEmpty());
    EXPECT_TRUE(app->ChildMenuName().isEmpty());
    // TearDown does not clear this variable, so the test does.
    qunsetenv("QUOR_FIXTURE_NO_WINDOW");
}

TEST_F(ModuleTest, MainWindowPassesALinkWithAHostToItsConnectionWindows)
{
    Install({"Main"});
    app->LoadModules();
    auto* frame = new CMainFrame(app.get());
    app->SetMainFrame(frame);
    const QString forH = QStringLiteral("<root><quor><host>h</host><login></login><id>4</id></quor></root>");
    EXPECT_FALSE(frame->AcceptHandOver(forH));  // no connection window: refused

    app->OnFileNew();
    app->OnFileNew();
    // The first window asked takes the link and the second is not asked, which makes one TakeLink
    // entry, the 1 in the sum below.
    EXPECT_TRUE(frame->AcceptHandOver(forH));
    EXPECT_FALSE(frame->AcceptHandOver(QStringLiteral("<root><quor><host>other</host></quor></root>")));
    EXPECT_FALSE(frame->AcceptHandOver(QStringLiteral("<root><quor><host></host></quor></root>")));
    EXPECT_FALSE(frame->AcceptHandOver(QStringLiteral("<root><param>h</param></root>")));
    EXPECT_FALSE(frame->AcceptHandOver(QStringLiteral("not xml at all")));
    // Each window was asked in turn for the link to "other"; none for the ones without a host.
    EXPECT_EQ(Events().filter(QStringLiteral("TakeLink")).size(), 1 + 2);
}

TEST_F(ModuleTest, ClosingTheMainWindowClosesTheConnectionWindowsFirst)
{
    Install({"Main"});
    app->LoadModules();
    auto* frame = new CMainFrame(app.get());
    app->SetMainFrame(frame);
    frame->show();
    app->OnFileNew();
    QWidget* refusing = frame->MdiClient()->subWindowList()[0]->widget();
    // Stands in for a connection window that will not close. A close event starts out accepted, so
    // it must be ignored explicitly; returning true keeps the widget's own handler from seeing it.
    struct Refuse : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::Close) return false;
            e->ignore();
            return true;
        }
    } refuse;
    refusing->installEventFilter(&refuse);
    // One refusing connection window is enough to keep the main window open.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    refusing->removeEventFilter(&refuse);
    EXPECT_TRUE(frame->close());
    // The frame is still read after close(), so closing must not delete it at once.
    EXPECT_TRUE(frame->MdiClient()->subWindowList().isEmpty());
}
}  // namespace
