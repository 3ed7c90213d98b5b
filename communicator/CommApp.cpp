#include "communicator/CommApp.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/CommGui.h"
#include "communicator/CommLogin.h"
#include "communicator/CommText.h"
#include "bus/ConfigRecords.h"
#include "xcontrols/ModalSeam.h"
#include "communicator/ServerActions.h"
#include <QApplication>
#include <cstring>
#include <vector>

namespace {
// What requests show the user: the application's wait cursor (set and
// restored on the GUI thread) and the box when every connection is busy.
class SessionUserInterface : public CommSession::UserInterface {
public:
    bool BeginWait() override
    {
        if (!CommGui::HasGuiApplication()) return false;
        CommGui::RunOnGuiLater([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
        return true;
    }
    void EndWait() override
    {
        CommGui::RunOnGuiLater([] { QApplication::restoreOverrideCursor(); });
    }
    void OutOfConnections(const QString& text) override { ModalSeam::MessageBox(nullptr, text, QString(), MB_OK); }
};

// The connection window a session's parent handle names, asked of the
// window itself (GUI thread); null for a handle that names no window.
QWidget* ParentWindow(BusHandle parent)
{
    DataStruct ask = MakeCommand(u"GetCWnd");
    DataStruct reply = Bus::FreshReply();
    if (Bus::Send(parent, &ask, &reply) != 1) return nullptr;
    return static_cast<QWidget*>(reply.payload);
}

SessionUserInterface& TheSessionUserInterface()
{
    static SessionUserInterface ui;
    return ui;
}

CCommApp theApp;

// Answers with a cleared reply record that carries value (and payload); 1
// (handled).
int FreshReplyValue(void* out, int value, void* payload = nullptr)
{
    DataStruct reply = Bus::FreshReply();
    reply.value = value;
    reply.payload = payload;
    Bus::CopyReply(reply, out);
    return 1;
}
}  // namespace

QString ModuleName = theApp.moduleName;

ListenCom* BusModuleListener() { return &theApp; }

CCommApp& Comm::TheCommApp() { return theApp; }

CCommApp::CCommApp() : ListenCom(QStringLiteral("Communicator")), m_progress(std::make_shared<ProgressWindow>())
{
    CommRequest::PrepareLibrary();
    CommSession::SetUserInterface(&TheSessionUserInterface());
    ProgressPump::SetWindowFinder(&ParentWindow);
    ConnectionProgress::Register(m_progress);
    m_keepAliveBody = [this](const CommThread::Control& control) { KeepAliveLoop(control); };
    // Built on the GUI thread (as the module is loaded), the window's GUI side
    // is made now, so that no worker has to hand its making over later.
    if (CommGui::OnGuiThread()) m_progress->EnsurePump();
}

CCommApp::~CCommApp()
{
    Exit();
    ConnectionProgress::Unregister(m_progress.get());
    // Sessions still open at unload are closed here, so that no request or
    // thread of theirs outlives the library.
    std::unordered_map<BusHandle, CommStorage> sessions;
    {
        std::lock_guard lock(m_registryLock);
        sessions.swap(m_sessions);
    }
    for (auto& [handle, storage] : sessions) storage.session->Shutdown();
}

std::shared_ptr<CommSession> CCommApp::FindSession(BusHandle handle) const
{
    std::lock_guard lock(m_registryLock);
    const auto it = m_sessions.find(handle);
    return it == m_sessions.end() ? nullptr : it->second.session;
}

size_t CCommApp::SessionCount() const
{
    std::lock_guard lock(m_registryLock);
    return m_sessions.size();
}

void CCommApp::SetKeepAliveBody(CommThread::Body body)
{
    std::lock_guard lock(m_keepAliveBodyLock);
    m_keepAliveBody = std::move(body);
}

namespace {
std::atomic<long long> g_keepAliveMs{54000};
}

void CCommApp::SetKeepAliveInterval(std::chrono::milliseconds interval) { g_keepAliveMs = interval.count(); }

std::chrono::milliseconds CCommApp::KeepAliveInterval() { return std::chrono::milliseconds(g_keepAliveMs.load()); }

void CCommApp::KeepAliveLoop(const CommThread::Control& control)
{
    while (!control.StopRequested()) {
        // The registry lock is held only to take the list: a request may be
        // slow or log in again with a dialog on the GUI thread, and bus
        // commands to every session must not wait for it meanwhile.
        std::vector<std::shared_ptr<CommSession>> sessions;
        {
            std::lock_guard lock(m_registryLock);
            sessions.reserve(m_sessions.size());
            for (const auto& [handle, storage] : m_sessions) sessions.push_back(storage.session);
        }
        for (const std::shared_ptr<CommSession>& session : sessions) {
            if (control.StopRequested()) return;
            if (session->IsAlive()) session->KeepAlive();
        }
        sessions.clear();
        if (control.StopWait(KeepAliveInterval())) return;
    }
}

const QHash<QString, SessionCommandFn>& CCommApp::SessionCommands()
{
    // The commands a session answers; the login and the server actions join this table.
    static const QHash<QString, SessionCommandFn> table{
        {QStringLiteral("GetHost"), &CCommApp::GetHost},
        {QStringLiteral("CloseSession"), &CCommApp::CloseSessionCommand},
        {QStringLiteral("SetParent"), &CCommApp::SetParent},
        {QStringLiteral("Login"), &CCommApp::Login},
        {QStringLiteral("GetUserKey"), &CCommApp::GetUserKey},
        {QStringLiteral("GetCapabilities"), &CCommApp::GetCapabilities},
        {QStringLiteral("GetServerVersion"), &CCommApp::GetServerVersion},
        {QStringLiteral("GetServerBuild"), &CCommApp::GetServerBuild},
        {QStringLiteral("GetLoginCount"), &CCommApp::GetLoginCount},
        {QStringLiteral("RunUnderLogin"), &CCommApp::RunUnderLogin},
        {QStringLiteral("ExecuteScript"), &CCommApp::ExecuteScript},
        {QStringLiteral("SetLoginPassword"), &CCommApp::SetLoginPassword},
    };
    // The server actions, each answered from their own table.
    static const QHash<QString, SessionCommandFn> withActions = [] {
        QHash<QString, SessionCommandFn> all = table;
        for (const QString& name : ServerActions::Commands()) all.insert(name, &ServerActions::Run);
        return all;
    }();
    return withActions;
}

int CCommApp::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    const DataStruct cmd = *in;
    if (handle != moduleHandle) {
        const std::shared_ptr<CommSession> session = FindSession(handle);
        if (!session) return 1;  // never opened or already closed: nothing to do
        const auto& commands = SessionCommands();
        const auto it = commands.constFind(cmd.Command());
        if (it != commands.constEnd()) {
            it.value()(*this, handle, session, cmd, out);
            return 1;
        }
        // Not a session command: a module command sent to a session still runs.
    }
    if (cmd.Is(u"OpenSession")) return OpenSession(cmd, out);
    if (cmd.Is(u"Init")) {
        ReadCodePageSetting();
        return 1;
    }
    if (cmd.Is(u"ShowConnectionProgress")) {
        m_progress->RequestShow();
        return 1;
    }
    if (cmd.Is(u"HideConnectionProgress")) {
        HideProgress();
        return 1;
    }
    if (cmd.Is(u"Exit")) return Exit();
    return 0;
}

void CCommApp::ReadCodePageSetting()
{
    const BusHandle main = Bus::Find(QStringLiteral("Main"));
    if (!main) return;
    ConfigValueRecord ask{QStringLiteral("LocalData"), QStringLiteral("codepage"), QString()};
    ConfigValueRecord answer;
    DataStruct d = MakeCommand(u"GetConfigValue");
    d.payload = &ask;
    if (Bus::Send(main, &d, &answer) != 1) return;
    CommText::ApplyCodePageSetting(answer.value);
}

int CCommApp::OpenSession(const DataStruct& in, void* out)
{
    // The code page may have been changed since the last session: each
    // session's login digests use the one set now. Asked before the registry
    // lock is taken, since Main may be busy with a command of its own.
    ReadCodePageSetting();
    std::lock_guard lock(m_registryLock);
    DataStruct reply = Bus::FreshReply();
    const auto* params = static_cast<const OpenSessionParams*>(in.payload);
    if (in.value != int(sizeof(OpenSessionParams)) || !params) {
        reply.value = -1;
        reply.handle = 0;
        Bus::CopyReply(reply, out);
        return 1;
    }
    const BusHandle handle = Bus::AllocateHandle(moduleHandle);
    if (!handle) {
        reply.value = -1;
        Bus::CopyReply(reply, out);
        return 1;
    }
    auto session = std::make_shared<CommSession>(*params, in.value2 != 0);
    // Requests that find no key, or an expired one, log in with what the
    // session keeps from its last login.
    session->SetLoginRoutine([progress = m_progress](CommSession& s) {
        const CommSession::LoginState st = s.Login();
        return Comm::RunLogin(s, progress.get(), st.clientVersion, st.id, st.login, st.password, nullptr);
    });
    m_sessions[handle] = CommStorage{std::move(session)};

    if (!m_keepAlive.Started()) {
        CommThread::Body body;
        {
            std::lock_guard l(m_keepAliveBodyLock);
            body = m_keepAliveBody;
        }
        if (body) m_keepAlive.Start(std::move(body));
    }
    reply.handle = handle;
    reply.value = 1;
    Bus::CopyReply(reply, out);
    return 1;
}

int CCommApp::CloseSession(BusHandle handle, const DataStruct& in, void* out)
{
    std::shared_ptr<CommSession> session;
    {
        std::lock_guard lock(m_registryLock);
        const auto it = m_sessions.find(handle);
        if (it != m_sessions.end()) {
            session = std::move(it->second.session);
            m_sessions.erase(it);
        }
    }
    if (session) {
        // Windows close their sessions from their destructors: the logout
        // waits as a plain call, taking no events for a window half gone.
        const CommGui::StayBlocked blocked;
        if (in.value == 0) {
            // Log out: the cached profile first, then "logout"; replies are not read.
            // A profile changed after its read failed is not sent: it holds
            // only the change, and would replace all the user has stored.
            QString profile = session->CachedProfile();
            if (!profile.isEmpty() && session->ProfileReadFailed())
                qWarning("QUOR: the profile could not be read in this session; its changes are not stored");
            else if (!profile.isEmpty()) {
                int id = 0;
                session->RunWriteAction(RequestText(QStringLiteral("writeProfile")), id, profile);
            }
            session->ExecuteRequest(RequestText(QStringLiteral("logout")), QByteArray(), nullptr, false);
        }
        session->Shutdown();
        Bus::ReleaseHandle(handle);
        if (session->Parent()) m_progress->DropWorkerWait(session->Parent());
    }
    HideProgress();
    return FreshReplyValue(out, 1, in.payload);
}

void CCommApp::HideProgress() { m_progress->Hide(); }

int CCommApp::Exit()
{
    m_progress->Stop();
    m_keepAlive.Stop(15);
    return 1;
}

int CCommApp::GetHost(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct& in, void*)
{
    if (auto* text = static_cast<QString*>(in.payload)) *text = session->Host();
    return 1;
}

int CCommApp::CloseSessionCommand(CCommApp& app, BusHandle handle, const std::shared_ptr<CommSession>&,
                                  const DataStruct& in, void* out)
{
    return app.CloseSession(handle, in, out);
}

int CCommApp::SetParent(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct& in,
                        void* out)
{
    session->SetParent(in.handle);
    return FreshReplyValue(out, 1);
}

int CCommApp::Login(CCommApp& app, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct& in,
                    void* out)
{
    DataStruct reply = Bus::FreshReply();
    const auto* params = static_cast<const LoginParams*>(in.payload);
    if (in.value != int(sizeof(LoginParams)) || !params) {
        reply.value = -1;
        reply.handle = 0;
        Bus::CopyReply(reply, out);
        return 1;
    }
    const QString login = params->login ? *params->login : QString();
    const QString password = params->password ? *params->password : QString();
    const QString id = params->id ? *params->id : QString();
    const int clientVersion = in.value2;
    const int result = session->RunExclusiveLogin([&] {
        return Comm::RunLogin(*session, app.m_progress.get(), clientVersion, id, login, password, params->statusText);
    });
    reply.value = result;
    reply.value2 = result;
    reply.payload = in.payload;
    Bus::CopyReply(reply, out);
    return 1;
}

int CCommApp::SetLoginPassword(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct& in,
                               void* out)
{
    // The user changed the password on the server: later automatic logins
    // of this session must use the new one. The key held now stays valid.
    const QString* password = Bus::PayloadString(in);
    if (password) session->ReplacePassword(*password);
    return FreshReplyValue(out, password ? 1 : 0);
}

int CCommApp::GetUserKey(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct& in,
                         void* out)
{
    const QString key = session->SessionKey();
    if (auto* text = static_cast<QString*>(in.payload)) *text = key;
    return FreshReplyValue(out, key.isEmpty() ? 0 : 1, in.payload);
}

int CCommApp::GetCapabilities(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct& in,
                              void*)
{
    if (auto* text = static_cast<QString*>(in.payload)) *text = session->Login().capabilities;
    return 1;
}

int CCommApp::GetServerVersion(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct&,
                               void* out)
{
    return FreshReplyValue(out, session->Login().serverVersion);
}

int CCommApp::GetServerBuild(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct&,
                             void* out)
{
    return FreshReplyValue(out, session->Login().serverBuild);
}

int CCommApp::GetLoginCount(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct&,
                            void* out)
{
    // What holds a server lock across requests compares this with the count
    // when it took the lock: a login since means the lock is held under a key
    // the server no longer takes from us.
    return FreshReplyValue(out, int(session->LoginGeneration()));
}

int CCommApp::RunUnderLogin(CCommApp& app, BusHandle handle, const std::shared_ptr<CommSession>& session,
                            const DataStruct& in, void* out)
{
    const auto* params = static_cast<const LoginBoundRequest*>(in.payload);
    if (in.value != int(sizeof(LoginBoundRequest)) || !params || !params->request ||
        params->request->Is(u"RunUnderLogin"))
        return FreshReplyValue(out, -1);
    {
        const CommSession::LoginBound bound(*session, params->logins);
        app.OnBusCommand(handle, params->request, params->reply);
    }
    return FreshReplyValue(out, 1);
}

int CCommApp::ExecuteScript(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct& in,
                            void* out)
{
    DataStruct reply = Bus::FreshReply();
    auto* params = static_cast<ScriptParams*>(in.payload);
    if (in.value != int(sizeof(ScriptParams)) || !params) {
        reply.value = -1;
        reply.handle = 0;
        Bus::CopyReply(reply, out);
        return 1;
    }
    // One request: a script is not sent twice, so an expired key is the
    // caller's to handle (the session logs in again before its next request).
    QString text;
    const CommRequest r = session->RunScriptAction(params->script ? *params->script : QString(), text);
    if (params->reply) *params->reply = text;
    params->status = r.GetStatus();
    reply.value = 1;
    reply.value2 = params->status;
    Bus::CopyReply(reply, out);
    return 1;
}
