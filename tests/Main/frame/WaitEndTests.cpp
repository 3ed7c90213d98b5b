// Every wait of a logged-in window for its server ends the same way: the
// document read and the save (the GUI thread's requests), the audit log's
// read and the folder tree's read at login (work the GUI thread waits for),
// a folder's list (a worker's request, waited for in the window) and the
// preview's page (fetched beside the window, which it never holds). Each
// ends at its window's Cancel and at Escape typed in that window, and at the
// program's end as the host drives it (every wait ended at once, nothing sent
// until the waits have returned, then the window closed and logged out within
// the end's bound), against a server that stalls and one that never stops
// sending. After a Cancel the window goes on; after the end the server has
// heard the logout and the window's settings are written.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/support/QueuedInput.h"
#include "Main/admin/LogView.h"
#include "Main/lists/PreviewPane.h"
#include "Main/model/server/FrameCaches.h"
#include "Main/tree/TreeState.h"
#include "bus/ServerWait.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {
using QueuedInput::Click;
using QueuedInput::TypeKey;

enum class Wait { DocumentRead, Save, AuditLogRead, FolderTreeAtLogin, ListRead, PreviewPage };
enum class Stop { Cancel, Escape, ProgramEnd };
enum class Server { Stalls, NeverEnds };

struct WaitCase {
    Wait wait;
    const char* name;
    const char* action;  // the request the server holds; empty: a plain GET (the preview's page)
    bool hasWindow;      // shows a wait window with Cancel (the preview's page never holds the window)
};
// clang-format off
const WaitCase kWaits[] = {
    {Wait::DocumentRead,      "the document read",             "readDocument",  true},
    {Wait::Save,              "the save",                      "writeDocument", true},
    {Wait::AuditLogRead,      "the audit log read",            "readLogs",      true},
    {Wait::FolderTreeAtLogin, "the folder tree read at login", "readTreeXml",   true},
    {Wait::ListRead,          "a folder's list read",          "readGridXml",   true},
    {Wait::PreviewPage,       "the preview page's read",       "",              false},
};
// clang-format on
const char* Name(Stop s) { return s == Stop::Cancel ? "Cancel" : s == Stop::Escape ? "Escape" : "the program's end"; }
const char* Name(Server s) { return s == Server::Stalls ? "a server that stalls" : "a server that never ends"; }

const DocumentKey kNews{2, -1, 0, 0, -1, 0};

// Whoever asked for the editor of the save.
struct Requester : ListenCom {
    Requester() : ListenCom(QStringLiteral("Requester")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

// The Communicator's wait window showing now (the program's own, or a
// worker's inside its connection window); null when none shows.
QWidget* ShownWaitWindow()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("CConnectionProgressDialog") && w->isVisible()) return w;
    return nullptr;
}

class WaitEndTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        requester.moduleHandle = HostBus::BusRegister(u"Requester", &requester);
        standIn.moduleHandle = HostBus::BusRegister(u"Vellamor", &standIn);
    }
    void TearDown() override
    {
        ServerWait::ForgetEnd();
        server.ReleaseStalled();
        pane.reset();
        frame.reset();
        FrameOnBus::TearDown();
    }
    // The program's wait window up at once: a transfer shows it on its own
    // once it has stood still for three seconds (the Communicator's own tests
    // show that), a worker's inside its window likewise.
    static void ShowTheWaitWindowSoon()
    {
        DataStruct show = MakeCommand(u"ShowConnectionProgress");
        HostBus::BusSend(HostBus::BusFind(u"Communicator"), &show, nullptr);
    }

    void Answer()
    {
        ModalSeam::SetResponder([this](ModalRequest& r) -> int {
            if (r.kind == kConnections) return ModalSeam::PressButton(r.dialog, IDOK);
            if (r.kind == kLoginDialog) {
                ModalSeam::SetControlText(r.dialog, kLoginPassword, u"admin"_s);
                return ModalSeam::PressButton(r.dialog, IDOK);
            }
            // The log view has read its entries (or given up) when it is shown: it closes.
            if (r.kind == u"IDD_MAIN_LOG_WINDOW") return ModalSeam::PressButton(r.dialog, IDOK);
            KeptErrorBox(r);
            return int(IDOK);
        });
    }
    void OpenWindow()
    {
        Answer();
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        frame->resize(1000, 700);
        frame->show();
        QApplication::setActiveWindow(frame.get());
    }

    static TestServer::ReplyPlan Plan(Server kind)
    {
        if (kind == Server::NeverEnds) return TestServer::ReplyPlan::Endless(5);
        TestServer::ReplyPlan held = TestServer::ReplyPlan::Status(1);
        held.stall = true;
        return held;
    }
    bool Held(Server kind) const
    {
        return kind == Server::Stalls ? server.StalledCount() > 0 : server.EndlessStreams() > 0;
    }

    // The stop, once the server holds the request (and for a key or a
    // press, once its window shows); false while it cannot come yet.
    bool StopNow(Stop stop)
    {
        if (stop == Stop::ProgramEnd) {
            // The host's first step: every wait ends, nothing is sent until they have returned.
            ServerWait::Abandon(true);
            return true;
        }
        QWidget* shown = ShownWaitWindow();
        auto* cancel = shown ? shown->findChild<QPushButton*>() : nullptr;
        if (!cancel || !cancel->window()->windowHandle()) return false;
        QWidget* top = cancel->window();
        if (stop == Stop::Cancel) {
            Click(top->windowHandle(), cancel->mapTo(top, cancel->rect().center()));
        } else {
            if (!shown->isWindow()) cancel->setFocus();  // the user is in the wait shown inside the window
            TypeKey(top->windowHandle(), Qt::Key_Escape);
        }
        return true;
    }

    // Starts the wait and returns once it has ended.
    void RunWait(Wait wait)
    {
        switch (wait) {
        case Wait::DocumentRead: {
            XmlElement record;
            DataStruct get = MakeCommand(u"GetDocument");
            get.key = ServerKey(100);
            get.value = 1;  // a failure is shown
            get.payload = &record;
            DataStruct reply = Bus::FreshReply();
            HostBus::BusSend(frame->OwnHandle(), &get, &reply);
            break;
        }
        case Wait::Save: {
            XmlElement values;
            values.SetName(u"root"_s);
            values.Add(u"_name"_s, u"Typed, not yet saved"_s);
            DataStruct save = MakeCommand(u"VellamorSaveDocument");
            save.handle = editor;
            save.payload = &values;
            DataStruct reply = Bus::FreshReply();
            HostBus::BusSend(frame->OwnHandle(), &save, &reply);
            break;
        }
        case Wait::AuditLogRead: {
            CLogView view(frame.get());
            view.sessionHandle = frame->Session().Handle();
            view.DoModal();
            break;
        }
        case Wait::FolderTreeAtLogin: OpenWindow(); break;
        case Wait::ListRead: {
            DataStruct d = MakeCommand(u"SelectItem");
            d.handle = frame->Tree().Handle();
            d.key = kNews;
            HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
            WaitFor([&] { return ListsIdle(*frame); }, 20000);
            break;
        }
        case Wait::PreviewPage: {
            pane = std::make_unique<CPreviewPane>();
            pane->resize(800, 300);
            pane->frameHandle = frame->OwnHandle();
            pane->sessionHandle = frame->Session().Handle();
            pane->show();
            pane->ShowDocument(true, kNews, ServerKey(100));
            WaitFor([&] { return server.StalledCount() > 0 || server.EndlessStreams() > 0; }, 20000);
            break;
        }
        }
    }

    // What the wait's row needs before it starts.
    void Prepare(Wait wait)
    {
        if (wait == Wait::FolderTreeAtLogin) return;  // the window's opening is the wait
        // A window a Cancel left goes on to the next row.
        if (!frame) OpenWindow();
        if (wait == Wait::Save && frame->Editors().Count() == 0) {
            ASSERT_EQ(frame->Editors().OpenDocument(requester.moduleHandle, ServerKey(100), DocumentKey()),
                      ContentEditorSessions::Handled);
            editor = frame->Editors().Handles().front();
        }
        if (wait == Wait::PreviewPage) Main::DocumentCache(frame->Session().Handle()).Clear();
        ModalSeam::ClearShown();
        errorBoxes.clear();
        server.ClearLog();
    }

    // The window closed as the host's end closes it: the transfers under way
    // stopped, the rest (the editor's document given back, the logout) with
    // the end's bound.
    void EndTheProgram()
    {
        ServerWait::Abandon(false);
        ServerWait::BeginEnd();
        pane.reset();
        frame.reset();
    }

    QString StoredSettings() const
    {
        return QSettings(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR")).value(u"settings"_s).toString();
    }

    void RunTable(bool preview);

    Requester requester;
    StandInEditors standIn;  // the content editor module
    BusHandle editor = 0;
    std::unique_ptr<CChildFrame> frame;
    std::unique_ptr<CPreviewPane> pane;
};

// The rows of the table: each wait with every stop and server.
void WaitEndTest::RunTable(bool preview)
{
    for (const WaitCase& w : kWaits)
        for (const Stop stop : {Stop::Cancel, Stop::Escape, Stop::ProgramEnd})
            for (const Server kind : {Server::Stalls, Server::NeverEnds}) {
                if ((w.wait == Wait::PreviewPage) != preview) continue;
                // The preview's page holds no window: there is nothing to cancel, and the end ends it.
                if (!w.hasWindow && stop != Stop::ProgramEnd) continue;
                SCOPED_TRACE(std::string(w.name) + ", " + Name(stop) + ", " + Name(kind));
                Prepare(w.wait);
                server.EnqueueFor(QString::fromLatin1(w.action), Plan(kind));

                QElapsedTimer sinceStop;
                bool stopped = false;
                bool windowAsked = false;
                QTimer poll;
                poll.setInterval(10);
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    if (stopped || !Held(kind)) return;
                    if (!windowAsked && stop != Stop::ProgramEnd && w.wait != Wait::ListRead) {
                        windowAsked = true;
                        ShowTheWaitWindowSoon();
                    }
                    stopped = StopNow(stop);
                    if (stopped) sinceStop.start();
                });
                poll.start();
                RunWait(w.wait);
                if (w.wait == Wait::PreviewPage) WaitFor([&] { return stopped; }, 20000);
                poll.stop();
                ASSERT_TRUE(stopped) << "the stop came while the server held the request";
                ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();

                if (stop != Stop::ProgramEnd) {
                    // Within a second as a person sees it; the bound leaves a loaded machine its room.
                    EXPECT_LT(sinceStop.elapsed(), 5000);
                    EXPECT_TRUE(WaitFor([] { return ShownWaitWindow() == nullptr; }, 5000));
                    if (kind == Server::NeverEnds) {
                        EXPECT_TRUE(server.WaitForEndlessStreams(0, 5000));
                    }
                    // The window goes on: the document reads, the tree and the list come again.
                    server.ReleaseStalled();
                    EXPECT_TRUE(frame->Documents().ReadDocumentText(0, ServerKey(100)).has_value());
                    if (w.wait == Wait::Save) {
                        EXPECT_EQ(frame->Editors().Count(), 1) << "the editor and its text stay";
                        EXPECT_FALSE(errorBoxes.isEmpty()) << "the save that did not end is said";
                    }
                } else {
                    // The host's second step: the window logs out, whatever the server does, and
                    // writes what it keeps (the folders left open).
                    Main::LocalDataSetValue(LocalDataStore::kLocalData, kTreeStateKey, u"before the end"_s);
                    server.ClearLog();
                    EndTheProgram();
                    EXPECT_LT(sinceStop.elapsed(), 10000);
                    EXPECT_TRUE(Actions().contains(u"logout"_s)) << Actions().join(u',').toStdString();
                    EXPECT_FALSE(Actions().contains(u"writeDocument"_s)) << "nothing written at the end";
                    if (w.wait == Wait::Save) {
                        EXPECT_TRUE(Actions().contains(u"unblock"_s)) << "the document given back";
                    }
                    EXPECT_TRUE(StoredSettings().contains(kTreeStateKey));
                    EXPECT_FALSE(StoredSettings().contains(u"before the end"_s)) << "the settings written";
                    // Nothing streams on (the page's own fetch lets go of its connection from
                    // the event loop).
                    if (kind == Server::NeverEnds) {
                        EXPECT_TRUE(WaitFor([&] { return server.EndlessStreams() == 0; }, 20000));
                    }
                    ServerWait::ForgetEnd();
                }
                server.ReleaseStalled();
                pane.reset();
                // A window a Cancel left takes the next row of its wait; the next login, a folder
                // chosen again and the next wait begin on a window of their own.
                if (stop != Stop::Cancel || w.wait == Wait::FolderTreeAtLogin || w.wait == Wait::ListRead)
                    frame.reset();
            }
}

TEST_F(WaitEndTest, EveryWaitForTheServerEndsAtCancelEscapeAndTheProgramsEndWhateverTheServerDoes) { RunTable(false); }

// The page is the web engine's: apart from the waits above, so that the
// ThreadSanitizer step runs those without the engine.
TEST_F(WaitEndTest, ThePreviewsPageEndsWithTheProgramWhateverTheServerDoes) { RunTable(true); }

}  // namespace
