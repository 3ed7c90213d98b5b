// The module "TextEdit": hands out the factories of its frame (a design
// template editor) and of its view (a text area other windows embed), and
// finds a window's handle; everything else goes to the windows.
#include "TextEdit/TextEditWindows.h"
#include "bus/WindowFactoryModule.h"

QString ModuleName = QStringLiteral("TextEdit");

namespace {

QWidget* CreateFrame(QWidget* parent) { return new CTextEditFrame(parent); }
QWidget* CreateView(QWidget* parent) { return new CTextEditView(parent, true); }

WindowFactoryModule theApp(QStringLiteral("TextEdit"), &CreateFrame, u"GetRuntimeClassView", &CreateView);

}  // namespace

ListenCom* BusModuleListener() { return &theApp; }
