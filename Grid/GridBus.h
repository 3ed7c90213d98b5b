#pragma once
// The Grid module's side of the bus as its views use it: every grid view
// takes a sub-handle of the module when it is made and gives it back when it
// goes; the module's listener routes commands for the sub-handle to it.
// Everything here runs on the GUI thread.
#include "Catcher.h"

class QObject;

// A new sub-handle under the module's handle, entered in both maps of the
// module's listener. 0 (nothing entered) before the module is registered.
BusHandle RegisterCatcher(QObject* window, CCatcher* receiver);
// Frees the window's handle and takes it out of both maps; nothing when the
// window has none.
void UnregisterCatcher(QObject* window);
// The handle registered for the window (compared by address only, so any
// pointer may be asked about); 0 when none.
BusHandle FindCatcherHandle(const void* window);
// Sends through the host's bus; 0 before the module was registered.
int SendBusCommand(const DataStruct* in, void* out, BusHandle handle);
