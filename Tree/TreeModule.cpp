// The module "Tree": hands out the factories of its two view kinds and finds a
// view's sub-handle by its window; everything else goes to the views.
#include "bus/WindowFactoryModule.h"
#include "Tree/TreeView.h"

QString ModuleName = QStringLiteral("Tree");

namespace {

QWidget* CreatePlainView(QWidget* parent) { return new CTreeView(parent, false); }
QWidget* CreateSplitterView(QWidget* parent) { return new CTreeView(parent, true); }

WindowFactoryModule theApp(QStringLiteral("Tree"), &CreatePlainView, u"GetRuntimeClassSplitter", &CreateSplitterView);

}  // namespace

ListenCom* BusModuleListener() { return &theApp; }
