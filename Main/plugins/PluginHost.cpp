#include "Main/plugins/PluginHost.h"
#include "bus/BusGlue.h"
#include "xcontrols/ModalSeam.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace {
std::atomic<int> g_lastHostId{0};

// Host id -> host, for the plug-ins' calls back; and per loaded library the
// host that announced itself to it last.
struct PluginHostRegistry {
    std::mutex lock;
    std::map<int, PluginHost*> hosts;
    std::map<void*, int> announced;
};
PluginHostRegistry& Registry()
{
    static PluginHostRegistry registry;
    return registry;
}

QStringList FilesIn(const QString& folder, const QString& pattern)
{
    // Name order, so that plug-in indexes do not depend on the file system.
    QDir dir(folder);
    const QFileInfoList found = dir.entryInfoList({pattern}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QFileInfo& f : found) paths << f.absoluteFilePath();
    return paths;
}

template <class Fn>
Fn Export(void* library, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(library, name));
}
}  // namespace

PluginHost::PluginHost(CommandHandler answer) : m_hostId(g_lastHostId.fetch_add(1) + 1), m_answer(std::move(answer)) {}

PluginHost::~PluginHost()
{
    // Out of the registry first, so a call back made while a library unloads
    // finds no host.
    {
        PluginHostRegistry& registry = Registry();
        std::lock_guard lock(registry.lock);
        const auto it = registry.hosts.find(m_hostId);
        if (it != registry.hosts.end() && it->second == this) registry.hosts.erase(it);
    }
    m_commands.clear();
    m_names.clear();
    for (void* library : m_libraries) {
        // A library that goes away with this host must not look announced to
        // one loaded later at the same address.
        PluginHostRegistry& registry = Registry();
        std::lock_guard lock(registry.lock);
        const auto it = registry.announced.find(library);
        if (it != registry.announced.end() && it->second == m_hostId) registry.announced.erase(it);
    }
    for (void* library : m_libraries) dlclose(library);
    m_libraries.clear();
}

PluginHost* PluginHost::Find(int hostId)
{
    PluginHostRegistry& registry = Registry();
    std::lock_guard lock(registry.lock);
    const auto it = registry.hosts.find(hostId);
    return it == registry.hosts.end() ? nullptr : it->second;
}

void PluginHost::LoadAll()
{
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    LoadAll(program);
}

void PluginHost::LoadAll(const QString& programFolder)
{
    {
        PluginHostRegistry& registry = Registry();
        std::lock_guard lock(registry.lock);
        registry.hosts[m_hostId] = this;
    }
    const QString folder = programFolder + QStringLiteral("/Plugins");
    for (const QString& path : FilesIn(folder, QStringLiteral("*.so"))) LoadOne(path);

    // The plug-ins' texts join the host's language tree.
    DataStruct d = MakeCommand(u"LoadLanguages");
    d.context = 0;
    const BusHandle system = Bus::Find(QStringLiteral("System"));
    for (const QString& path : FilesIn(folder, QStringLiteral("*.lang"))) {
        QString text = path;
        d.payload = &text;
        Bus::Send(system, &d, nullptr);
    }
}

void PluginHost::LoadOne(const QString& path)
{
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (const char* why = dlerror()) qWarning("Plug-in %s: %s", qPrintable(path), why);
        ModalSeam::MessageBox(qobject_cast<QWidget*>(m_owner), QStringLiteral("Load Failed!"), path,
                              MB_OK | MB_ICONWARNING);
        return;
    }
    m_libraries.push_back(library);

    // The number the library gets if it turns out to be a named plug-in.
    const int number = int(m_commands.size()) + 1;
    const auto setMaster = Export<SetMasterPointerFn>(library, kSetMasterPointerName);
    if (setMaster) Announce(library, setMaster, m_hostId, number);

    auto command = Export<ExecutePluginCommandFn>(library, kExecutePluginCommandName);
    if (!command) return;
    const QString name = AskName(command);
    if (name.isEmpty()) return;
    m_names[name] = int(m_commands.size());
    m_commands.push_back({command, setMaster, library, number});
}

void PluginHost::Announce(void* library, SetMasterPointerFn setMaster, int hostId, int number)
{
    setMaster(&ExecuteMasterCommand, hostId, number);
    PluginHostRegistry& registry = Registry();
    std::lock_guard lock(registry.lock);
    registry.announced[library] = hostId;
}

void PluginHost::Announce(const Plugin& plugin) const
{
    if (!plugin.setMaster) return;
    {
        PluginHostRegistry& registry = Registry();
        std::lock_guard lock(registry.lock);
        const auto it = registry.announced.find(plugin.library);
        if (it != registry.announced.end() && it->second == m_hostId) return;
    }
    // Plug-in calls run on the GUI thread only, so nobody announces between
    // this look and the call below.
    Announce(plugin.library, plugin.setMaster, m_hostId, plugin.number);
}

QString PluginHost::AskName(ExecutePluginCommandFn command)
{
    PluginDataStruct in;
    PluginDataStruct out;
    in.Prepare(QStringLiteral("GetName"));
    out.Prepare(QString());
    const int result = command(&in, &out);
    const QString name = result ? out.GetText() : QString();
    in.FreeBuffers();
    out.FreeBuffers();
    return name;
}

int PluginHost::FindIndex(const QString& name) const
{
    const auto it = m_names.find(name);
    return it == m_names.end() ? -1 : it->second;
}

QString PluginHost::GetName(int index) const
{
    if (index < 0 || size_t(index) >= m_commands.size()) return QString();
    return AskName(m_commands[size_t(index)].command);
}

int PluginHost::Call(int index, PluginDataStruct* in, PluginDataStruct* out) const
{
    if (index < 0 || size_t(index) >= m_commands.size()) return 0;
    const Plugin& plugin = m_commands[size_t(index)];
    Announce(plugin);
    return plugin.command(in, out);
}

PluginHost::Reply PluginHost::Ask(int index, const QString& command, const QString& text) const
{
    PluginDataStruct in{};
    PluginDataStruct out{};
    in.Prepare(command);
    out.Prepare(command);
    in.SetText(text);
    Reply reply;
    reply.result = Call(index, &in, &out);
    reply.text = out.GetText();
    in.FreeBuffers();
    out.FreeBuffers();
    return reply;
}

int PluginHost::Answer(int pluginNumber, PluginDataStruct* in, PluginDataStruct* out) const
{
    return m_answer ? m_answer(pluginNumber, in, out) : 0;
}

extern "C" int ExecuteMasterCommand(int hostId, int pluginNumber, PluginDataStruct* in, PluginDataStruct* out)
{
    const PluginHost* host = PluginHost::Find(hostId);
    if (!host) return 0;
    // Plug-ins read 0 as "the window is gone" and stop calling back; how the
    // command itself went shows in the answer's text only.
    host->Answer(pluginNumber, in, out);
    return 1;
}
