#include "GridBus.h"
#include "BusGlue.h"

BusHandle RegisterCatcher(QObject* window, CCatcher* receiver) { return Bus::RegisterWindow(window, receiver); }

BusHandle FindCatcherHandle(const void* window) { return Bus::FindWindowHandle(window); }

void UnregisterCatcher(QObject* window) { Bus::UnregisterWindow(Bus::FindWindowHandle(window)); }

int SendBusCommand(const DataStruct* in, void* out, BusHandle handle) { return Bus::Send(handle, in, out); }
