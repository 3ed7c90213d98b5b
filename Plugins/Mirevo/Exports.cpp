// The two plain exports Main looks up in every library of its "Plugins" folder.
#include "bus/PluginSide.h"
#include "Plugins/Mirevo/MirevoPlugin.h"

#define MIREVO_EXPORT extern "C" __attribute__((visibility("default")))

MIREVO_EXPORT int SetMasterPointer(ExecuteMasterCommandFn master, int hostId, int pluginNumber)
{
    return PluginSide::SetMasterPointer(master, hostId, pluginNumber);
}

MIREVO_EXPORT int ExecutePluginCommand(PluginDataStruct* in, PluginDataStruct* out)
{
    return Mirevo::HandleCommand(in, out);
}
