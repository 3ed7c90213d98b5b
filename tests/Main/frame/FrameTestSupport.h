#pragma once
// A bus for connection-window tests: Main linked into the test, the built
// Communicator, Tree and Grid modules loaded the way the host loads them, a
// stand-in "System", a stored connection to a fake content server seeded with
// the demo data, and scripted answers for the dialogs.
#include "bus/BusApi.h"
#include "Main/frame/ChildFrame.h"
#include "bus/ChildFrameInfo.h"
#include "Main/connections/ConnectionRecords.h"
#include "tests/Main/connections/ConnectionTestSupport.h"
#include "Main/ErrorBox.h"
#include "testserver/FakeServer.h"
#include "Main/LocalDataStore.h"
#include "Main/frame/Splitters.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/GridContainer.h"
#include "bus/SystemRecords.h"
#include "tests/support/TestSupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <dlfcn.h>
#include <functional>
#include <memory>

namespace FrameTest {
inline const QString kConnections = QStringLiteral("IDD_MAIN_CONNECTIONS");
inline const QString kLoginDialog = QStringLiteral("IDD_COMMUNICATOR_LOGIN_WINDOW");
inline const QString kErrorBox = QStringLiteral("IDD_MAIN_ERROR_EXTENDED");
inline const QString kConnectionId = QStringLiteral("5f0c7d1e-1a2b-4c3d-8e9f-0a1b2c3d4e5f");
constexpr int kLoginPassword = 3003;

// What the host does for the connection window.
struct FrameSystem : SystemWithParameters {
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        {
            std::lock_guard lock(frameMutex);
            if (in->Is(u"GetRevision")) {
                if (out) static_cast<DataStruct*>(out)->value = revision;
                return 1;
            }
            if (in->Is(u"SetServerBuild")) {
                serverBuilds << in->value;
                return 1;
            }
            if (in->Is(u"TrayMessage")) {
                if (const auto* r = static_cast<const TrayMessageRecord*>(in->payload)) trays.push_back(*r);
                return 1;
            }
            if (in->Is(u"LoadLanguages")) return 1;
        }
        return SystemWithParameters::OnBusCommand(handle, in, out);
    }
    std::vector<TrayMessageRecord> Trays()
    {
        std::lock_guard lock(frameMutex);
        return trays;
    }
    std::mutex frameMutex;
    int revision = 1760;
    QList<int> serverBuilds;
    std::vector<TrayMessageRecord> trays;
};

// One built module of bin/DLL, loaded and registered on the test bus while it lives.
class LoadedModule {
public:
    explicit LoadedModule(const QString& file) : m_library(LoadBuiltModule(file)) {}
    ~LoadedModule()
    {
        if (m_library) dlclose(m_library);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

private:
    void* m_library = nullptr;
};

struct Modules {
    bool communicator = true;
    bool tree = true;
    bool grid = true;
};

class FrameOnBus : public ::testing::Test {
protected:
    void SetUp() override { SetUpWith(Modules()); }

    void SetUpWith(Modules modules)
    {
        profileDir = UseScratchProfile();
        HostBus::BusClearTables();
        ModalSeam::ClearShown();
        system = std::make_unique<FrameSystem>();
        HostBus::BusRegister(u"System", system.get());
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        ASSERT_NE(HostBus::BusFind(u"Main"), 0u);
        if (modules.communicator) communicator = std::make_unique<LoadedModule>(QStringLiteral("communicator.so"));
        if (modules.tree) tree = std::make_unique<LoadedModule>(QStringLiteral("Tree.so"));
        if (modules.grid) grid = std::make_unique<LoadedModule>(QStringLiteral("Grid.so"));

        ASSERT_TRUE(server.LoadSeedFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        Main::LocalDataSetSection(LocalDataStore::kLocalData, {{ConnectionKeys::kConnections, QString()},
                                                               {ConnectionKeys::kConnectionCurrent, QString()},
                                                               {ConnectionKeys::kProxy, QString()},
                                                               {QStringLiteral("remoteVersion"), QString()}});
        StoreConnection(QStringLiteral("admin"));
    }

    void TearDown() override
    {
        ConnectionSession::SetClientUpdateCheck({});
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        if (BusHandle c = HostBus::BusFind(u"Communicator")) {
            DataStruct exit = MakeCommand(u"Exit");
            HostBus::BusSend(c, &exit, nullptr);
        }
        server.ReleaseStalled();
        // No fetch worker may still run inside a module that goes.
        EXPECT_TRUE(PictureDownloads::WaitForRunningWorkers(10000));
        // Nor a document list's request, as Main's "Exit" has it.
        EXPECT_TRUE(Main::WaitForGridWorkers(10000));
        // What the windows left to delete later goes while its modules are
        // still loaded: their code runs in those deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HostBus::BusClearTables();
        grid.reset();
        tree.reset();
        communicator.reset();
        server.Stop();
    }

    // The one stored connection: the fake server, that login, no saved password.
    void StoreConnection(const QString& login)
    {
        ConnectionRecord r;
        r.host = QStringLiteral("127.0.0.1:%1").arg(server.Port());
        r.path = server.ScriptPath();
        r.login = login;
        r.id = kConnectionId;
        XmlElement list;
        list.SetName(ConnectionKeys::kSessions);
        list.AddChild(r.ToElement());
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections, list.ToString());
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnectionCurrent, QStringLiteral("0"));
    }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(server.Port()); }

    // Answers: the connection list with OK, each login dialog with the
    // password, every box with OK; what was shown is in ModalSeam::Shown().
    void AnswerDialogs(const QString& password = QStringLiteral("admin"), bool cancelConnections = false,
                       bool cancelLogin = false)
    {
        ModalSeam::SetResponder([=, this](ModalRequest& r) {
            if (r.kind == kConnections) return ModalSeam::PressButton(r.dialog, cancelConnections ? IDCANCEL : IDOK);
            if (r.kind == kLoginDialog) {
                if (cancelLogin) return ModalSeam::PressButton(r.dialog, IDCANCEL);
                ModalSeam::SetControlText(r.dialog, kLoginPassword, password);
                return ModalSeam::PressButton(r.dialog, IDOK);
            }
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            return int(IDOK);
        });
    }

    // The window the host would get, made by the factory Main hands out;
    // owned by the test.
    std::unique_ptr<CChildFrame> Open()
    {
        QString name = QStringLiteral("ChildFrame");
        DataStruct ask = MakeCommand(u"GetRuntimeClass");
        ask.payload = &name;
        ChildFrameInfo info;
        if (HostBus::BusSend(HostBus::BusFind(u"Main"), &ask, &info) != 1 || !info.create) return nullptr;
        return std::unique_ptr<CChildFrame>(static_cast<CChildFrame*>(info.create(nullptr)));
    }

    // The actions the server received, in order. The Communicator's
    // keep-alive runs on its own schedule and is left out.
    QStringList Actions() const
    {
        QStringList actions;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (!r.Action().isEmpty() && r.Action() != u"keepAlive") actions << r.Action();
        return actions;
    }
    // Every request but the keep-alive.
    int Requests() const
    {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log()) n += r.Action() != u"keepAlive";
        return n;
    }
    QStringList Kinds() const
    {
        QStringList kinds;
        for (const ModalRequest& r : ModalSeam::Shown())
            kinds << (r.kind == u"message" ? QStringLiteral("message:") + r.text : r.kind);
        return kinds;
    }
    static bool WaitFor(const std::function<bool()>& done, int ms = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    QString profileDir;
    std::unique_ptr<FrameSystem> system;
    std::unique_ptr<LoadedModule> communicator, tree, grid;
    TestServer::FakeServer server;
    QStringList errorBoxes;
};
}  // namespace FrameTest
