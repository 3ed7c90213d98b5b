// The module's entry: its name and the one listener the bus glue registers
// when the host calls SetPointers.
#include "Vellamor/VellamorApp.h"
#include "Vellamor/properties/InstallDialogs.h"
#include "bus/BusGlue.h"

QString ModuleName = QStringLiteral("Vellamor");

namespace {
CVellamorApp theApp;
// Controls placed or edited in the loaded module run their kinds' dialogs.
const bool dialogsInstalled = (Properties::InstallDialogs(), true);
}  // namespace

ListenCom* BusModuleListener() { return &theApp; }
