#pragma once
// The Communicator module object: its bus listener, the registry of open
// sessions by sub-handle, and the module's own threads.
#include "bus/Catcher.h"
#include "communicator/CommProgress.h"
#include "communicator/CommSession.h"
#include "communicator/CommThread.h"
#include <QHash>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

class CCommApp;

// A registry entry: the session a sub-handle names.
struct CommStorage {
    std::shared_ptr<CommSession> session;
};

// A command answered by a session: runs on the sender's thread with the
// session held for the whole call.
using SessionCommandFn = int (*)(CCommApp& app, BusHandle handle, const std::shared_ptr<CommSession>& session,
                                 const DataStruct& in, void* out);

class CCommApp : public ListenCom {
public:
    CCommApp();
    ~CCommApp() override;

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // The session behind a sub-handle, held by the caller (null when none).
    std::shared_ptr<CommSession> FindSession(BusHandle handle) const;
    size_t SessionCount() const;
    // Taken before any session's slot lock, never after.
    std::recursive_mutex& RegistryLock() const { return m_registryLock; }

    // The module's connection progress window.
    ProgressWindow& Progress() { return *m_progress; }
    std::shared_ptr<ConnectionProgress> ProgressShared() const { return m_progress; }
    // The keep-alive thread: runs body from the first "OpenSession" until "Exit".
    CommThread& KeepAliveThread() { return m_keepAlive; }
    void SetKeepAliveBody(CommThread::Body body);
    // The keep-alive thread's usual body: "keepAlive" for every session that
    // holds a key, then a wait of KeepAliveInterval(), until stopped.
    void KeepAliveLoop(const CommThread::Control& control);
    // 54 s unless tests change it.
    static void SetKeepAliveInterval(std::chrono::milliseconds interval);
    static std::chrono::milliseconds KeepAliveInterval();

    // Fills a fresh reply record: reset, no command name.

    // Reads the code page setting ("codepage" of "LocalData") from Main and
    // applies it; without Main the code page stays as it is.
    static void ReadCodePageSetting();

private:
    int OpenSession(const DataStruct& in, void* out);
    int CloseSession(BusHandle handle, const DataStruct& in, void* out);
    int Exit();
    void HideProgress();
    static int GetHost(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int CloseSessionCommand(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int SetParent(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int Login(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int GetUserKey(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int GetCapabilities(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int GetServerVersion(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int GetServerBuild(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int GetLoginCount(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int RunUnderLogin(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int ExecuteScript(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static int SetLoginPassword(CCommApp&, BusHandle, const std::shared_ptr<CommSession>&, const DataStruct&, void*);
    static const QHash<QString, SessionCommandFn>& SessionCommands();

    mutable std::recursive_mutex m_registryLock;
    std::unordered_map<BusHandle, CommStorage> m_sessions;
    std::shared_ptr<ProgressWindow> m_progress;
    CommThread m_keepAlive;
    std::mutex m_keepAliveBodyLock;
    CommThread::Body m_keepAliveBody;
};

namespace Comm {
// The one module object of the library.
CCommApp& TheCommApp();
}  // namespace Comm
