// A plug-in for the context menu benchmark: its name is its file's base
// name, and it answers "GetContextMenu" for every node with ten items.
#include "bus/PluginApi.h"
#include "xml/XmlElement.h"
#include <QFileInfo>
#include <dlfcn.h>

#define BENCH_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
QString OwnBaseName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnBaseName), &info) || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).completeBaseName();
}
}  // namespace

BENCH_PLUGIN_EXPORT int SetMasterPointer(ExecuteMasterCommandFn, int, int) { return 1; }

BENCH_PLUGIN_EXPORT int ExecutePluginCommand(PluginDataStruct* in, PluginDataStruct* out)
{
    if (!in || !out) return 0;
    const QString command = in->Command();
    if (command == u"GetName") {
        out->SetText(OwnBaseName());
        return 1;
    }
    if (command != u"GetContextMenu") return 0;
    const XmlElement request(in->GetText());
    const XmlElement* id = request.Find(QStringLiteral("id"));
    XmlElement items;
    for (int i = 1; i <= 10; ++i)
        items.Add(QStringLiteral("Item%1").arg(i), QStringLiteral("run:%1:%2").arg(i).arg(id ? id->text : QString()));
    out->SetText(items.ToString());
    return 1;
}
