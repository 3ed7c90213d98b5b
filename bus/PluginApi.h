#pragma once
// The plain exports through which Main and its plug-in libraries
// (bin/Plugins/<Name>.so) talk. Both directions carry PluginDataStruct
// records (bus/DocumentKey.h) whose buffers live on the process heap.
//
// A plug-in exports, with C linkage:
//   int SetMasterPointer(ExecuteMasterCommandFn master, int hostId, int pluginNumber);
//       called once by every connection window that loads the library; the
//       plug-in keeps the three values (a later call replaces them). The
//       result is not read.
//   int ExecutePluginCommand(PluginDataStruct* in, PluginDataStruct* out);
//       runs one command; non-zero when handled. "GetName" answers the
//       plug-in's name in out's text.
// and calls back into Main with master(hostId, pluginNumber, in, out).
#include "bus/DocumentKey.h"

extern "C" {
using ExecuteMasterCommandFn = int (*)(int hostId, int pluginNumber, PluginDataStruct* in, PluginDataStruct* out);
using SetMasterPointerFn = int (*)(ExecuteMasterCommandFn master, int hostId, int pluginNumber);
using ExecutePluginCommandFn = int (*)(PluginDataStruct* in, PluginDataStruct* out);

// The two exports as a plug-in library defines them (Main finds them with
// dlsym, never by linking).
__attribute__((visibility("default"))) int SetMasterPointer(ExecuteMasterCommandFn master, int hostId,
                                                            int pluginNumber);
__attribute__((visibility("default"))) int ExecutePluginCommand(PluginDataStruct* in, PluginDataStruct* out);
}

inline constexpr char kSetMasterPointerName[] = "SetMasterPointer";
inline constexpr char kExecutePluginCommandName[] = "ExecutePluginCommand";
