#include "Main/MainApp.h"
#include "bus/BusGlue.h"
#include "Main/LocalDataStore.h"
#include "Main/MainBus.h"
#include "bus/ChildFrameInfo.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/frame/ConnectionWindow.h"
#include "Main/frame/parts/PictureDownloads.h"
#include "Main/lists/GridContainer.h"
#include "xml/XmlElement.h"
#include <QWidget>

namespace {
CMainApp theApp;

// Menu and key table of the connection window.
constexpr char16_t kMainWindowResource[] = u"IDR_MAIN_MAINWINDOW";
}  // namespace

// After the module object: the name every request to "System" carries.
QString ModuleName = theApp.moduleName;

ListenCom* BusModuleListener() { return &theApp; }

CMainApp& Main::TheMainApp() { return theApp; }

CMainApp::CMainApp() : ListenCom(QStringLiteral("Main")) {}

CMainApp::~CMainApp()
{
    std::lock_guard lock(m_loginLock);
    for (auto& [handle, login] : m_pendingLogins) Wipe(login);
}

// ---------------------------------------------------------------- dispatch

int CMainApp::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    const DataStruct command = *in;
    if (handle != moduleHandle) {
        const CatcherRegistry::Hold entry = registry.Acquire(handle);
        if (!entry) return 0;
        if (CCatcher* receiver = entry.Catcher(); receiver && receiver->OnBusCommand(handle, in, out) != 0) return 1;
        // Only a connection window goes on: its second list, then the
        // module commands. Any other object answers through its receiver alone.
        auto* frame = dynamic_cast<CFrameCommands*>(entry.Window());
        if (!frame) return 0;
        int result = 0;
        if (frame->OnFrameCommand(handle, command, in, out, result)) return result;
    }
    return ModuleCommand(handle, command, out);
}

int CMainApp::ModuleCommand(BusHandle handle, const DataStruct& command, void* out)
{
    if (command.Is(u"ChangeLoginConfig")) return ChangeLoginConfig(handle, command);
    if (command.Is(u"FlushConfigLocalData")) {
        Main::SaveLocalData();
        return 1;
    }
    if (command.Is(u"SetConfigArray")) {
        const auto* record = static_cast<const ConfigArrayRecord*>(command.payload);
        if (!record || !record->values) return 0;
        Main::LocalDataSetSection(record->section, *record->values);
        return 1;
    }
    if (command.Is(u"GetConfigArray")) {
        const auto* record = static_cast<const ConfigArrayRecord*>(command.payload);
        if (!record || !record->values) return 0;
        *record->values = Main::LocalDataGetSection(record->section);
        return 1;
    }
    if (command.Is(u"SetConfigValue")) {
        const auto* record = static_cast<const ConfigValueRecord*>(command.payload);
        if (!record) return 0;
        Main::LocalDataSetValue(record->section, record->key, record->value);
        return 1;
    }
    if (command.Is(u"GetConfigValue")) {
        const auto* record = static_cast<const ConfigValueRecord*>(command.payload);
        if (!record) return 0;
        if (!out) return 1;
        const QString section = record->section;
        const QString key = record->key;
        auto* reply = static_cast<ConfigValueRecord*>(out);
        reply->value = Main::LocalDataGetValue(section, key);
        reply->section = section;
        reply->key = key;
        return 1;
    }
    if (command.Is(u"GetRuntimeClass")) {
        const auto* name = static_cast<const QString*>(command.payload);
        if (!name || *name != u"ChildFrame") return 0;
        if (out) {
            auto* info = static_cast<ChildFrameInfo*>(out);
            info->instance = &theApp;
            info->create = [](QWidget* parent) { return Main::CreateConnectionWindow(parent, &theApp); };
            info->menuName = kMainWindowResource;
            info->acceleratorName = kMainWindowResource;
        }
        return 1;
    }
    if (command.Is(u"Init")) return 1;
    if (command.Is(u"Exit")) return Exit(command);
    return 0;
}

int CMainApp::Exit(const DataStruct& command)
{
    DataStruct record = command;
    for (const QString& module :
         {QStringLiteral("Communicator"), QStringLiteral("Grid"), QStringLiteral("Tree"), QStringLiteral("System")}) {
        // A receiver may have written into the record: the name is set again.
        record.SetCommand(u"Exit");
        Bus::Send(Bus::Find(module), &record, &record);
    }
    // A picture download a closed window let go of may still run inside the
    // Communicator: it ends before the modules are unloaded.
    PictureDownloads::WaitForRunningWorkers(5000);
    // So may a document list's request of a closed list.
    Main::WaitForGridWorkers(5000);
    return 1;
}

// ---------------------------------------------------------------- login of a saved connection

int CMainApp::ChangeLoginConfig(BusHandle handle, const DataStruct& command)
{
    const auto* payload = static_cast<const XmlElement*>(command.payload);
    if (!payload) return 1;
    PendingLogin login;
    if (const XmlElement* e = payload->Find(QStringLiteral("id"))) login.id = e->text;
    if (const XmlElement* e = payload->Find(QStringLiteral("login"))) login.login = e->text;
    if (const XmlElement* e = payload->Find(QStringLiteral("password"))) login.password = e->text;
    // The login arrives before the server has seen it; it is kept until the
    // window learns whether the server accepted it.
    std::lock_guard lock(m_loginLock);
    auto it = m_pendingLogins.find(handle);
    if (it != m_pendingLogins.end()) Wipe(it->second);
    m_pendingLogins[handle] = std::move(login);
    return 1;
}

void CMainApp::CommitLoginConfig(BusHandle window)
{
    PendingLogin login;
    {
        std::lock_guard lock(m_loginLock);
        auto it = m_pendingLogins.find(window);
        if (it == m_pendingLogins.end()) return;
        login = it->second;
        Wipe(it->second);
        m_pendingLogins.erase(it);
    }
    StoreLogin(login);
    Wipe(login);
}

void CMainApp::DropLoginConfig(BusHandle window)
{
    std::lock_guard lock(m_loginLock);
    auto it = m_pendingLogins.find(window);
    if (it == m_pendingLogins.end()) return;
    Wipe(it->second);
    m_pendingLogins.erase(it);
}

bool CMainApp::HasPendingLogin(BusHandle window) const
{
    std::lock_guard lock(m_loginLock);
    return m_pendingLogins.count(window) != 0;
}

void CMainApp::StoreLogin(const PendingLogin& login)
{
    ConfigMap section = Main::LocalDataGetSection(LocalDataStore::kLocalData);
    // A damaged list is never rewritten here: parsing and writing it back
    // would lose every record its damage swallows.
    ConnectionListReading reading = Main::ReadConnectionList(section[QStringLiteral("connections")]);
    if (reading.damaged) return;
    XmlElement& connections = reading.list;
    for (XmlElement& connection : connections.children) {
        const XmlElement* id = connection.Find(QStringLiteral("id"));
        const XmlElement* password = connection.Find(QStringLiteral("password"));
        // Only a connection whose password was saved with it takes the login.
        if (!id || id->text != login.id || !password || password->text.isEmpty()) continue;
        if (connection.Find(QStringLiteral("login")) && connection.Find(QStringLiteral("login"))->text == login.login)
            return;
        // The password itself is not written here: a saved password is kept
        // only encrypted, and that is the connection list's own business.
        connection.Set(QStringLiteral("login"), login.login);
        section[QStringLiteral("connections")] = connections.ToString();
        Main::LocalDataSetSection(LocalDataStore::kLocalData, section);
        Main::SaveLocalData();
        return;
    }
}

void CMainApp::Wipe(PendingLogin& login)
{
    login.password.fill(QChar(0));
    login.password.clear();
}
