// The module's entry: its name and the one listener the bus glue registers
// when the host calls SetPointers.
#include "bus/BusGlue.h"
#include "Grid/GridApp.h"

QString ModuleName = QStringLiteral("Grid");

namespace {
CGridApp theApp;
}

ListenCom* BusModuleListener() { return &theApp; }
