// The commands "System" answers on the bus.
#include "QUOR/HostBus.h"
#include "tests/QUOR/HostFixture.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <cstring>
#include <memory>
#include <thread>

namespace {
// Notes the commands that come back to a sender.
struct Recorder : ListenCom {
    int OnBusCommand(BusHandle h, const DataStruct* in, void*) override
    {
        const auto* text = static_cast<const QString*>(in->payload);
        seen << QStringLiteral("%1 %2 %3").arg(in->Command()).arg(h).arg(text ? *text : QString());
        return 1;
    }
    QStringList seen;
};

class HostCommandTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        folder = HostTest::NewProgramFolder();
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(folder);
        app->SetUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        app->LoadModules();  // registers "System"; the folder holds no module
    }
    void TearDown() override
    {
        app.reset();
        HostTestBase::TearDown();
    }
    int Send(const char16_t* command, void* payload = nullptr, void* out = nullptr, int value = 0)
    {
        DataStruct d = MakeCommand(QStringView(command));
        d.payload = payload;
        d.value = value;
        return HostBus::BusSend(HostBus::BusFind(u"System"), &d, out);
    }
    CMainFrame* Frame()
    {
        auto* f = new CMainFrame(app.get());
        app->SetMainFrame(f);
        return f;
    }
    void MakeHelpPage(const QString& relative)
    {
        QDir(folder).mkpath(QFileInfo(folder + relative).path());
        QFile f(folder + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }

    QString folder;
    std::unique_ptr<CQUORApp> app;
    QList<QUrl> opened;
};

TEST_F(HostCommandTest, GetRevisionAnswersWithTheWholeRecord)
{
    DataStruct out;
    std::memset(static_cast<void*>(&out), 0xAB, sizeof out);
    DataStruct in = MakeCommand(u"GetRevision");
    in.value = 5;
    in.payload = &in;
    EXPECT_EQ(HostBus::BusSend(HostBus::BusFind(u"System"), &in, &out), 1);
    EXPECT_EQ(out.value, 1760);
    EXPECT_EQ(out.Command(), QStringLiteral("GetRevision"));
    EXPECT_EQ(out.payload, nullptr);
    EXPECT_TRUE(out.key.IsEmpty());
    EXPECT_EQ(Send(u"GetRevision"), 1);  // no out record
}

TEST_F(HostCommandTest, GetVersion)
{
    QString v;
    EXPECT_EQ(Send(u"GetVersion", &v), 1);
    EXPECT_EQ(v, QStringLiteral("2.1760"));
}

TEST_F(HostCommandTest, UnknownCommandsAndExitAreNotHandledAndLeaveTheOutRecord)
{
    for (const char16_t* c : {u"Exit", u"Init", u"gettranslate", u"Translat", u"TranslateX"}) {
        DataStruct out;
        std::memset(static_cast<void*>(&out), 0x5A, sizeof out);
        DataStruct copy = out;
        EXPECT_EQ(Send(c, nullptr, &out), 0) << QString::fromUtf16(c).toStdString();
        EXPECT_EQ(std::memcmp(&out, &copy, sizeof out), 0);
    }
}

TEST_F(HostCommandTest, TheLinkGoesToTheFirstReaderOnly)
{
    app->ParseCommandLine({QStringLiteral("QUOR"), QStringLiteral("x"), QStringLiteral("quor://me@h/id=5")});
    QString first, second;
    EXPECT_EQ(Send(u"GetParameters", &first), 1);
    EXPECT_EQ(Send(u"GetParameters", &second), 1);
    EXPECT_EQ(first,
              QStringLiteral("<root><param>x</param><quor><host>h</host><login>me</login><id>5</id></quor></root>"));
    EXPECT_EQ(second, QStringLiteral("<root><param>x</param><quor></quor></root>"));
}

TEST_F(HostCommandTest, WithoutALinkAnEmptyLinkIsAppendedAfterTheFirstRead)
{
    app->ParseCommandLine({QStringLiteral("QUOR")});
    QString first, second;
    Send(u"GetParameters", &first);
    Send(u"GetParameters", &second);
    EXPECT_EQ(first, QStringLiteral("<root></root>"));
    EXPECT_EQ(second, QStringLiteral("<root><quor></quor></root>"));
}

TEST_F(HostCommandTest, HelpPageAndIndexReplaceEachOther)
{
    MakeHelpPage(QStringLiteral("/doc/users/core/rules/index.htm"));
    MakeHelpPage(QStringLiteral("/doc/users/index.htm"));
    QString index = QStringLiteral("rules");
    QString page = QStringLiteral("/doc/users/core/rules/index.htm");

    EXPECT_EQ(Send(u"HelpSetIndex", &index), 1);
    EXPECT_EQ(Send(u"HelpShow"), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), QDir::cleanPath(folder + QStringLiteral("/doc/users/index.htm")));
    EXPECT_EQ(opened[0].query(), QStringLiteral("keyword=rules"));

    EXPECT_EQ(Send(u"HelpSetPage", &page), 1);
    EXPECT_TRUE(app->HelpIndex().isEmpty());
    Send(u"HelpShow");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].path(), QDir::cleanPath(folder + page));
    EXPECT_TRUE(opened[1].query().isEmpty());

    Send(u"HelpSetIndex", &index);
    EXPECT_TRUE(app->HelpPage().isEmpty());
    // Null payloads change nothing.
    EXPECT_EQ(Send(u"HelpSetPage"), 1);
    EXPECT_EQ(Send(u"HelpSetIndex"), 1);
    EXPECT_EQ(app->HelpIndex(), index);
}

TEST_F(HostCommandTest, HelpPageShowsAtOnceAndKeepsTheKeptPage)
{
    MakeHelpPage(QStringLiteral("/doc/users/a.htm"));
    QString kept = QStringLiteral("/doc/users/kept.htm");
    Send(u"HelpSetPage", &kept);
    QString page = QStringLiteral("/doc/users/a.htm");
    EXPECT_EQ(Send(u"HelpPage", &page), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), QDir::cleanPath(folder + page));
    EXPECT_EQ(app->HelpPage(), kept);
}

TEST_F(HostCommandTest, HelpOutsideTheDocFolderOrMissingIsRefusedWithAMessage)
{
    QFile secret(folder + QStringLiteral("/secret.htm"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    for (const QString& p : {QStringLiteral("/doc/../secret.htm"), QStringLiteral("/../../etc/passwd"),
                             QStringLiteral("/doc/users/missing.htm")}) {
        QString page = p;
        ModalSeam::ClearShown();
        EXPECT_EQ(Send(u"HelpPage", &page), 1);
        ASSERT_EQ(HostTest::Boxes().size(), 1) << p.toStdString();
        EXPECT_TRUE(HostTest::Boxes()[0].contains(QStringLiteral("help_not_found")));
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HostCommandTest, KeptValuesChange)
{
    EXPECT_EQ(Send(u"SetServerBuild", nullptr, nullptr, 1234), 1);
    EXPECT_EQ(app->ServerBuild(), 1234);

    ClientUpdateList update{{QStringLiteral("/opt/quor/DLL/Main.so"), QStringLiteral("/tmp/new/Main.so")}};
    EXPECT_EQ(Send(u"ClientUpdate", &update), 1);
    update.clear();  // the host keeps its own copy
    ASSERT_EQ(app->PendingUpdate().size(), 1);
    EXPECT_EQ(app->PendingUpdate()[0].second, QStringLiteral("/tmp/new/Main.so"));

    EXPECT_EQ(Send(u"SetToolbar"), 1);
}

TEST_F(HostCommandTest, CommandsThatReadAPayloadTolerateNone)
{
    for (const char16_t* c :
         {u"TrayMessage", u"GetVersion", u"GetParameters", u"HelpPage", u"HelpIndex", u"LoadLanguages", u"Translate",
          u"TranslateControl", u"TranslateDialog", u"SetLanguage", u"GetLanguages", u"GetActiveLanguage",
          u"AddMenuItem", u"HideToolbarIconByUI", u"ClientUpdate", u"GetActiveSessions"})
        EXPECT_EQ(Send(c), 1) << QString::fromUtf16(c).toStdString();
    Frame();
    for (const char16_t* c : {u"TrayMessage", u"AddMenuItem", u"HideToolbarIconByUI", u"GetActiveSessions"})
        EXPECT_EQ(Send(c), 1) << QString::fromUtf16(c).toStdString();
    EXPECT_TRUE(HostTest::Boxes().isEmpty());
}

TEST_F(HostCommandTest, GetActiveSessionsCountsConnectionWindows)
{
    DataStruct out = MakeCommand(u"x");
    EXPECT_EQ(Send(u"GetActiveSessions", nullptr, &out), 1);
    EXPECT_EQ(out.value, -1);  // no main window
    EXPECT_EQ(out.Command(), QStringLiteral("GetActiveSessions"));

    CMainFrame* frame = Frame();
    Send(u"GetActiveSessions", nullptr, &out);
    EXPECT_EQ(out.value, 0);
    frame->MdiClient()->addSubWindow(new QWidget);
    frame->MdiClient()->addSubWindow(new QWidget);
    Send(u"GetActiveSessions", nullptr, &out);
    EXPECT_EQ(out.value, 2);
}

// A connection's editor goes into a sub-window like a connection window's:
// active and maximised, closed with the frame, not counted as a connection.
TEST_F(HostCommandTest, AddChildWindowShowsAnEditorBesideTheConnections)
{
    DataStruct out = MakeCommand(u"x");
    auto* early = new QWidget;
    EXPECT_EQ(Send(u"AddChildWindow", early, &out), 1);
    EXPECT_EQ(out.value, 0) << "no main window takes it";
    delete early;

    CMainFrame* frame = Frame();
    frame->MdiClient()->addSubWindow(new QWidget);
    QPointer<QWidget> editor = new QWidget;
    EXPECT_EQ(Send(u"AddChildWindow", editor.data(), &out), 1);
    EXPECT_EQ(out.value, 1);
    QMdiSubWindow* sub = frame->MdiClient()->activeSubWindow();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->widget(), editor.data());
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(Send(u"AddChildWindow", nullptr, &out), 1);
    EXPECT_EQ(out.value, 0);

    Send(u"GetActiveSessions", nullptr, &out);
    EXPECT_EQ(out.value, 1) << "the editor is no connection";
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor) << "closing the sub-window ends the editor";
}

TEST_F(HostCommandTest, TrayMessagesQueueFromAnyThreadAndARepeatIsNotReportedRead)
{
    // No desktop notifications here (a bus never connected): our own popups.
    Frame()->SetNotificationBus(QDBusConnection(QStringLiteral("no bus")));
    Recorder sender;
    const BusHandle module = HostBus::BusRegister(u"Recorder", &sender);
    const BusHandle window = HostBus::BusAllocateHandle(module);

    TrayMessageRecord r{17, window, QStringLiteral("OpenDocument(5)"), QStringLiteral("Title"), QStringLiteral("Body")};
    std::thread worker([&] { EXPECT_EQ(Send(u"TrayMessage", &r), 1); });
    worker.join();
    EXPECT_TRUE(app->MainFrame()->ShownTrayMessages().isEmpty());  // shown on the GUI thread only
    QCoreApplication::processEvents();
    EXPECT_EQ(app->MainFrame()->ShownTrayMessages(), QList<int>{17});
    EXPECT_TRUE(sender.seen.isEmpty());

    // The server sends it again until it hears it was read: the repeat of a
    // message still on the screen says nothing of the user having seen it.
    Send(u"TrayMessage", &r);
    QCoreApplication::processEvents();
    EXPECT_EQ(app->MainFrame()->TrayPopups().size(), 1);
    EXPECT_TRUE(sender.seen.isEmpty());
}

TEST_F(HostCommandTest, AddMenuItemAppendsItemZeroToTheMenuBar)
{
    CMainFrame* frame = Frame();
    QMenu outer;
    QMenu* popup = outer.addMenu(QStringLiteral("Tools"));
    popup->addAction(QStringLiteral("one"));
    const int before = int(frame->menuBar()->actions().size());
    EXPECT_EQ(Send(u"AddMenuItem", &outer), 1);
    ASSERT_EQ(frame->menuBar()->actions().size(), before + 1);
    EXPECT_EQ(frame->menuBar()->actions().last()->menu(), popup);
}

TEST_F(HostCommandTest, HideToolbarIconByUIOnlyForActionsOfTheMainToolbar)
{
    CMainFrame* frame = Frame();
    QAction* onBar = frame->StandardToolbar()->addAction(QStringLiteral("publish"));
    QAction loose(QStringLiteral("loose"));
    EXPECT_EQ(Send(u"HideToolbarIconByUI", onBar, nullptr, 1), 1);
    EXPECT_FALSE(onBar->isVisible());
    Send(u"HideToolbarIconByUI", onBar, nullptr, 0);
    EXPECT_TRUE(onBar->isVisible());
    Send(u"HideToolbarIconByUI", &loose, nullptr, 1);
    EXPECT_TRUE(loose.isVisible());
}

TEST_F(HostCommandTest, CustomizeToolbarRunsModallyAndAppliesTheChoice)
{
    CMainFrame* frame = Frame();
    QAction* publish = frame->StandardToolbar()->addAction(QStringLiteral("publish"));
    ModalSeam::SetResponder([](ModalRequest& r) {
        auto* list = r.dialog ? r.dialog->findChild<QListWidget*>(QStringLiteral("actions")) : nullptr;
        if (!list) return int(QDialog::Rejected);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QLatin1String("publish")) list->item(i)->setCheckState(Qt::Unchecked);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Send(u"CustomizeToolbar"), 1);
    ASSERT_EQ(ModalSeam::Shown().size(), 1);
    EXPECT_EQ(ModalSeam::Shown()[0].kind, QStringLiteral("CustomizeToolbar"));
    EXPECT_FALSE(publish->isVisible());
}
}  // namespace
