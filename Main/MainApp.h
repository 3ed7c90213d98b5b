#pragma once
// Main's module object: its bus listener under the name "Main" (with the
// registry of objects that own sub-handles) and the module's own commands. It
// is the FrameHost of the connection windows it makes (frame/FrameHost.h); it
// knows the window only through CFrameCommands and the factory.
#include "bus/Catcher.h"
#include "bus/ConfigRecords.h"
#include "Main/frame/FrameHost.h"
#include <QString>
#include <map>
#include <mutex>

class QObject;
class XmlElement;

class CMainApp : public ListenCom, public FrameHost {
public:
    CMainApp();
    ~CMainApp() override;

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // A login typed in a window that is gone is forgotten with it.
    void OnWindowUnregistered(BusHandle handle) override { DropLoginConfig(handle); }

    // "ChangeLoginConfig" only remembers the login typed for the window
    // (handle) that received it. The login is stored into the saved
    // connection once the window reports that the server accepted it, and
    // forgotten when it reports a refusal or is unregistered.
    void CommitLoginConfig(BusHandle window) override;
    void DropLoginConfig(BusHandle window) override;
    bool HasPendingLogin(BusHandle window) const;

private:
    struct PendingLogin {
        QString id;
        QString login;
        QString password;
    };

    int ModuleCommand(BusHandle handle, const DataStruct& command, void* out);
    int ChangeLoginConfig(BusHandle handle, const DataStruct& command);
    int Exit(const DataStruct& command);
    static void StoreLogin(const PendingLogin& login);
    static void Wipe(PendingLogin& login);

    mutable std::mutex m_loginLock;
    std::map<BusHandle, PendingLogin> m_pendingLogins;
};

namespace Main {
// The one module object of the library.
CMainApp& TheMainApp();
}  // namespace Main
