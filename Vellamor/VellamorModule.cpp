// The module's entry: its name and the one listener the bus glue registers
// when the host calls SetPointers.
#include "Vellamor/VellamorApp.h"
#include "bus/BusGlue.h"

QString ModuleName = QStringLiteral("Vellamor");

namespace {
CVellamorApp theApp;
}

ListenCom* BusModuleListener() { return &theApp; }
