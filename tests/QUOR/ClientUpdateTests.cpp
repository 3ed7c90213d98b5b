// Applying a client update: files Main staged in the private temporary folder
// replace module files while no connection window is open, all or nothing.
#include "tests/support/TestSupport.h"
#include "QUOR/HostBus.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include "QUOR/TempFolder.h"
#include "bus/BusGlue.h"
#include "tests/QUOR/HostFixture.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <unistd.h>

namespace {
// A file that cannot be opened reads as empty, just like a file without content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder of its own for each test, with the fixture modules "Main" and "Probe" loaded in
// a running app. A test writes new content with Stage, announces it over the bus with Hand, and
// then either runs the event loop until the frame's timer applies the update or calls
// ApplyClientUpdate itself. ProbeBuild shows which module file is running, Revision what the host
// reports, and Windows how many connection windows were opened.
class ClientUpdateTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        folder = HostTest::NewProgramFolder();
        QDir(folder).mkpath(QStringLiteral("Plugins"));
        log = HostTest::PrivateDir() + QStringLiteral("/fixture.log");
        // Windows() counts lines in this log, so its path is in the environment before any module
        // is loaded.
        qputenv("QUOR_FIXTURE_LOG", QFile::encodeName(log));
        HostTest::InstallFixture(folder, QStringLiteral("Main"));
        // Probe1 is installed under the neutral name Probe.so. It answers build 1 and Probe2
        // answers 2, so replacing the file's content shows in ProbeBuild() after a reload.
        ASSERT_TRUE(QFile::copy(Fixture("Probe1"), Dll("Probe.so")));
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(folder);
        app->SetMainWaitInterval(std::chrono::milliseconds(5));
        app->LoadModules();
        ASSERT_TRUE(app->StartMain());
        auto* frame = new CMainFrame(app.get());
        // A short interval; Ticks() counts on these same 20 milliseconds.
        frame->SetTimerInterval(std::chrono::milliseconds(20));
        app->SetMainFrame(frame);
        app->WatchForClientUpdate(frame);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the app goes while the log variable and the base fixture are still
        // there.
        app.reset();
        qunsetenv("QUOR_FIXTURE_LOG");
        HostTestBase::TearDown();
    }
    static QString Fixture(const char* name)
    {
        return QStringLiteral(QUOR_FIXTURE_DIR "/%1.so").arg(QLatin1String(name));
    }
    // The name is appended unchecked, so a test can also build a path such as "../QUOR.so" that
    // leaves the folder.
    QString Dll(const QString& name) const { return folder + QStringLiteral("/DLL/") + name; }

    // A file as Main stages it: new, private, in the host's temporary folder.
    QString Stage(const QByteArray& bytes)
    {
        static int n = 0;
        // The process id and a running number keep names apart, between calls and between test
        // programs running at the same time.
        const QString name = QStringLiteral("update-%1-%2").arg(::getpid()).arg(++n);
        const int fd = TempFolder::CreatePrivateFile(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
        // The name follows directly because the folder's path already ends with a separator.
        return TempFolder::Path() + name;
    }
    // The message carries only a pointer, and the tests pass temporary lists that end with the
    // call, so the receiver has to copy what it keeps. Build 0 is for the tests that give no build
    // number.
    void Hand(const ClientUpdateList& list, int build = 0)
    {
        DataStruct d = MakeCommand(u"ClientUpdate");
        d.payload = const_cast<ClientUpdateList*>(&list);
        d.value = build;
        HostBus::BusSend(HostBus::BusFind(u"System"), &d, nullptr);
    }
    int ProbeBuild() const
    {
        DataStruct d = MakeCommand(u"GetBuild");
        DataStruct out = d;
        // Cleared first, so that 0 means nobody answered and cannot be taken for a build.
        out.value = 0;
        HostBus::BusSend(HostBus::BusFind(u"Probe"), &d, &out);
        return out.value;
    }
    int Revision() const
    {
        DataStruct d = MakeCommand(u"GetRevision");
        DataStruct out = d;
        HostBus::BusSend(HostBus::BusFind(u"System"), &d, &out);
        return out.value;
    }
    // Counts every window opened since the log began, not those open now: closing one does not
    // lower the number.
    int Windows() const { return int(HostTest::ReadLines(log).filter(QStringLiteral(" window")).size()); }
    // Runs the event loop (the frame's timer) until done.
    static bool Until(const std::function<bool()>& done) { return TestSupport::WaitUntil(done, 10000); }
    // Some ticks of the frame's timer.
    static void Ticks(int n) { TestSupport::ServeEventsFor(n * 20); }

    QString folder;
    QString log;
    std::unique_ptr<CQUORApp> app;
};

TEST_F(ClientUpdateTest, WaitsForTheConnectionWindowThenReloadsAndOpensANewOne)
{
    ASSERT_EQ(ProbeBuild(), 1);
    app->OnFileNew();
    ASSERT_EQ(Windows(), 1);
    // Only queues the update; the file in the DLL folder is still the old one when this returns.
    Hand({{Dll("Probe.so"), Stage(ReadAll(Fixture("Probe2")))}});

    // Ten ticks are about 200 milliseconds, enough for the timer to have looked at the pending
    // update several times.
    Ticks(10);
    EXPECT_EQ(app->PendingUpdate().size(), 1) << "nothing happens while a connection window is open";
    EXPECT_EQ(ProbeBuild(), 1);

    app->MainFrame()->findChild<QMdiArea*>()->closeAllSubWindows();
    // A closed sub-window can live on until the event loop deletes it, and the update waits for it
    // to be gone. The loop runs over a list of its own, so deleting the windows does not disturb
    // it.
    for (QMdiSubWindow* w : app->MainFrame()->findChildren<QMdiSubWindow*>()) delete w;
    // Two is the window opened at the start plus the one opened after the reload.
    ASSERT_TRUE(Until([&] { return Windows() == 2; })) << "a new connection window after the reload";
    EXPECT_TRUE(app->PendingUpdate().isEmpty());
    EXPECT_EQ(ProbeBuild(), 2) << "the replaced module runs its new file";
    EXPECT_EQ(ReadAll(Dll("Probe.so")), ReadAll(Fixture("Probe2")));
    EXPECT_TRUE(HostTest::Boxes().isEmpty()) << HostTest::Boxes().join(u'\n').toStdString();
    const QStringList left = QDir(folder + QStringLiteral("/DLL")).entryList(QDir::Files);
    EXPECT_EQ(left, (QStringList{"Main.so", "Probe.so"})) << "nothing kept aside";
    EXPECT_TRUE(QDir(TempFolder::Path()).entryList(QDir::Files).isEmpty()) << "the staged file is gone";
}

TEST_F(ClientUpdateTest, AFolderThatFailsHalfWayPutsEveryFileBack)
{
    const QByteArray oldProbe = ReadAll(Dll("Probe.so"));
    const QString lang = folder + QStringLiteral("/Plugins/x.lang");
    {
        QFile f(lang);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old texts");
    }
    // The order of the pairs matters: the module comes first and the file in "Plugins" second, so
    // that something has already been replaced when the failure comes and must be put back.
    Hand({{Dll("Probe.so"), Stage(ReadAll(Fixture("Probe2")))}, {lang, Stage("new texts")}});
    // Half-way the folder "Plugins" stops taking files. Root ignores a folder's
    // modes, so the folder is swapped for a file as well.
    const QString plugins = folder + QStringLiteral("/Plugins");
    // The hook runs inside ApplyClientUpdate, so the local path it captures by reference is still
    // alive.
    app->SetUpdateStepHook([&](int step) {
        if (step != 1) return;
        ::chmod(QFile::encodeName(plugins).constData(), 0555);
        if (::geteuid() == 0) {
            QDir().rename(plugins, plugins + QStringLiteral(".away"));
            QFile f(plugins);
            if (f.open(QIODevice::WriteOnly)) f.write("not a folder");
        }
    });
    app->ApplyClientUpdate();
    // The folder is restored before the checks, which read a file inside it. The mode is set back
    // last, since for root the folder with the changed mode is the one just renamed back.
    if (::geteuid() == 0) {
        QFile::remove(plugins);
        QDir().rename(plugins + QStringLiteral(".away"), plugins);
    }
    ::chmod(QFile::encodeName(plugins).constData(), 0755);

    EXPECT_EQ(ReadAll(Dll("Probe.so")), oldProbe);
    EXPECT_EQ(ReadAll(lang), QByteArray("old texts"));
    EXPECT_EQ(ProbeBuild(), 1);
    ASSERT_EQ(HostTest::Boxes().size(), 1);
    // The box names the file that could not be placed, not the one that was rolled back.
    EXPECT_TRUE(HostTest::Boxes()[0].endsWith(lang)) << HostTest::Boxes()[0].toStdString();
    EXPECT_NE(HostBus::BusFind(u"Main"), 0u);
    EXPECT_EQ(QDir(folder + QStringLiteral("/DLL")).entryList(QDir::Files), (QStringList{"Main.so", "Probe.so"}));
}

TEST_F(ClientUpdateTest, AnUpdateWithoutMainIsRolledBack)
{
    const QByteArray oldMain = ReadAll(Dll("Main.so"));
    // A "Main.so" that registers as something else.
    Hand({{Dll("Main.so"), Stage(ReadAll(Fixture("Probe2")))}});
    // Copying the file works here; the failure only shows after the reload, when nothing has
    // registered as "Main". The rollback therefore has to load the old modules again too.
    app->ApplyClientUpdate();
    EXPECT_EQ(ReadAll(Dll("Main.so")), oldMain);
    EXPECT_NE(HostBus::BusFind(u"Main"), 0u);
    ASSERT_EQ(HostTest::Boxes().size(), 1);
    EXPECT_TRUE(HostTest::Boxes()[0].endsWith(QStringLiteral("Main")));
    // With the old "Main" running again, the failed update does not count as a failed program.
    EXPECT_EQ(app->ExitCode(), 0);
}

TEST_F(ClientUpdateTest, PairsOutsideTheModuleFoldersOrTheTemporaryFolderRefuseTheWholeUpdate)
{
    const QString outside = HostTest::PrivateDir() + QStringLiteral("/evil.so");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("evil");
    }
    // The link is made before anything has been staged, so the temporary folder may not exist yet.
    ASSERT_TRUE(TempFolder::Ensure());
    const QString tempLink = TempFolder::Path() + QStringLiteral("link.so");
    // The link leads to a file that exists and can be read, so only its being a link can get it
    // refused.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(tempLink).constData()), 0);
    struct Case {
        const char* what;
        QString target;
        bool stagedSource;  // else: the file outside
    };
    // clang-format off
    const Case cases[] = {
        {"the program", folder + QStringLiteral("/QUOR"), true},
        {"up and out", Dll(QStringLiteral("../QUOR.so")), true},
        {"a sub-folder", folder + QStringLiteral("/lib/x.so"), true},
        {"not a module", Dll(QStringLiteral("x.sh")), true},
        {"a line feed after the name", Dll(QStringLiteral("x.so\n")), true},
        {"a source outside", Dll(QStringLiteral("Probe.so")), false},
    };
    // clang-format on
    const QByteArray oldProbe = ReadAll(Dll("Probe.so"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalSeam::ClearShown();
        const QString good = Stage(ReadAll(Fixture("Probe2")));
        // A valid pair stands in front of the bad one each time. Probe.so staying old shows that
        // all pairs are checked before the first file is replaced.
        Hand({{Dll("Probe.so"), good}, {c.target, c.stagedSource ? Stage("x") : outside}});
        app->ApplyClientUpdate();
        EXPECT_EQ(ReadAll(Dll("Probe.so")), oldProbe);
        EXPECT_EQ(HostTest::Boxes().size(), 1);
        EXPECT_EQ(ProbeBuild(), 1) << "the modules were not even unloaded";
        // A refused update is dropped, not kept for another try at the next tick.
        EXPECT_TRUE(app->PendingUpdate().isEmpty());
    }
    // A link in the temporary folder is no staged file.
    ModalSeam::ClearShown();
    Hand({{Dll("Probe.so"), tempLink}});
    app->ApplyClientUpdate();
    EXPECT_EQ(ReadAll(Dll("Probe.so")), oldProbe);
    EXPECT_EQ(HostTest::Boxes().size(), 1);
    // The file behind the link was neither moved nor changed, though the link was named as a
    // source.
    EXPECT_EQ(ReadAll(outside), QByteArray("evil"));
}

TEST_F(ClientUpdateTest, AModuleStillMappedFromItsOldFileTakesEffectAtTheNextStart)
{
    ASSERT_TRUE(QFile::copy(Fixture("Sticky"), Dll("Sticky.so")));
    // Sticky.so was copied after SetUp had loaded the modules, so they are loaded once more to get
    // it mapped before the update replaces it.
    app->UnloadModules();
    app->LoadModules();
    ASSERT_TRUE(app->StartMain());
    Hand({{Dll("Sticky.so"), Stage(ReadAll(Fixture("Probe2")))}});
    app->ApplyClientUpdate();
    // The one box is a notice, not a failure: the new file is in place and nothing is rolled back.
    ASSERT_EQ(HostTest::Boxes().size(), 1);
    EXPECT_TRUE(HostTest::Boxes()[0].contains(QStringLiteral("update_next_start")))
        << HostTest::Boxes()[0].toStdString();
    EXPECT_EQ(ReadAll(Dll("Sticky.so")), ReadAll(Fixture("Probe2")));
}

// The build of an update is recorded beside the modules only once every file
// is in place, and "GetRevision" answers it from then on, in this program and
// the next one started from the folder; a refused or rolled-back update, or a
// record that is no plain number file, leaves the program's own build.
TEST_F(ClientUpdateTest, OnlyAnAppliedUpdateRecordsItsBuild)
{
    const QString record = folder + QStringLiteral("/DLL/installed-build");
    ASSERT_EQ(Revision(), CQUORApp::kBuild);

    // The two failing updates carry different builds, so a wrongly recorded number would tell
    // which of them left it. The numbers in this test need kBuild to lie between 1700 and 1803.
    Hand({{Dll("Main.so"), Stage(ReadAll(Fixture("Probe2")))}}, 1801);  // rolled back: no "Main"
    app->ApplyClientUpdate();
    Hand({{folder + QStringLiteral("/QUOR"), Stage("x")}}, 1802);  // refused
    app->ApplyClientUpdate();
    EXPECT_EQ(HostTest::Boxes().size(), 2);
    EXPECT_EQ(Revision(), CQUORApp::kBuild);
    EXPECT_FALSE(QFile::exists(record));

    ModalSeam::ClearShown();
    Hand({{Dll("Probe.so"), Stage(ReadAll(Fixture("Probe2")))}}, 1803);
    app->ApplyClientUpdate();
    EXPECT_TRUE(HostTest::Boxes().isEmpty()) << HostTest::Boxes().join(u'\n').toStdString();
    EXPECT_EQ(ReadAll(Dll("Probe.so")), ReadAll(Fixture("Probe2")));
    EXPECT_EQ(Revision(), 1803);
    EXPECT_EQ(ReadAll(record), QByteArray("1803\n"));
    // The next start from the same folder.
    app = std::make_unique<CQUORApp>();
    app->SetProgramFolder(folder);
    // Asked directly and without loading modules: the record in the folder is enough for the
    // answer.
    EXPECT_EQ(app->Revision(), 1803);

    struct Case {
        const char* what;
        QByteArray content;
        bool link;
        int revision;
    };
    const Case cases[] = {
        {"an older build", "1700\n", false, CQUORApp::kBuild},
        {"no number", "soon\n", false, CQUORApp::kBuild},
        {"too long to be a build", QByteArray(64, '9'), false, CQUORApp::kBuild},
        {"a link to a number", "1900\n", true, CQUORApp::kBuild},
        {"a newer build", "1900\n", false, 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the row after the link would write through the link into its target, and
        // making the link would fail because the name is taken.
        QFile::remove(record);
        const QString target = c.link ? HostTest::PrivateDir() + QStringLiteral("/build") : record;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        if (c.link) {
            ASSERT_TRUE(QFile::link(target, record));
        }
        // The same app object answers every row, so the record has to be read again at each call.
        // It counts only when it is newer than the program's own build: 1700 is passed over, 1900
        // is taken.
        EXPECT_EQ(app->Revision(), c.revision);
    }
}

// A folder standing where an update puts a file is moved aside and, once the
// update is in place, removed with what it held.
TEST_F(ClientUpdateTest, WhatWasMovedAsideIsRemovedOnceTheUpdateIsApplied)
{
    const QString standing = folder + QStringLiteral("/Plugins/x.lang");
    ASSERT_TRUE(QDir().mkpath(standing + QStringLiteral("/inner")));
    {
        QFile f(standing + QStringLiteral("/inner/file"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left behind");
    }
    // A link inside points out of the folder: removed, never followed.
    const QString outside = HostTest::PrivateDir() + QStringLiteral("/kept");
    ASSERT_TRUE(QDir().mkpath(outside));
    {
        QFile f(outside + QStringLiteral("/file"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    ASSERT_TRUE(QFile::link(outside, standing + QStringLiteral("/out")));

    // The new content is a plain file with the name of the standing folder, so the folder must be
    // out of the way before the file can take its place.
    Hand({{standing, Stage("new texts")}, {Dll("Probe.so"), Stage(ReadAll(Fixture("Probe2")))}});
    app->ApplyClientUpdate();
    EXPECT_TRUE(HostTest::Boxes().isEmpty()) << HostTest::Boxes().join(u'\n').toStdString();
    EXPECT_EQ(ReadAll(standing), QByteArray("new texts"));
    // Hidden and System also list dot names and broken links, so a leftover of either sort would
    // be seen.
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    EXPECT_EQ(QDir(folder + QStringLiteral("/Plugins")).entryList(all), QStringList{"x.lang"}) << "nothing aside";
    // The update came with build 0, and no "installed-build" record appears beside the modules.
    EXPECT_EQ(QDir(folder + QStringLiteral("/DLL")).entryList(all), (QStringList{"Main.so", "Probe.so"}));
    EXPECT_EQ(ReadAll(outside + QStringLiteral("/file")), QByteArray("kept"));
}
}  // namespace
