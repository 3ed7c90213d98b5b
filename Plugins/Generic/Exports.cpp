// The two plain exports Main looks up in every library of its "Plugins" folder.
#include "bus/PluginSide.h"
#include "Plugins/Generic/GenericPlugin.h"

#define GENERIC_EXPORT extern "C" __attribute__((visibility("default")))

GENERIC_EXPORT int SetMasterPointer(ExecuteMasterCommandFn master, int hostId, int pluginNumber)
{
    return PluginSide::SetMasterPointer(master, hostId, pluginNumber);
}

GENERIC_EXPORT int ExecutePluginCommand(PluginDataStruct* in, PluginDataStruct* out)
{
    return GenericPlugin::HandleCommand(in, out);
}
