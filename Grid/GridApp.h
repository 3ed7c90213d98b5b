#pragma once
// The Grid module's listener: it registers as "Grid", routes commands for a
// view's sub-handle to that view and answers the module commands. It keeps
// nothing besides its registration and the maps of live views (ListenCom).
#include "bus/Catcher.h"

class QWidget;

class CGridApp : public ListenCom {
public:
    CGridApp() : ListenCom(QStringLiteral("Grid")) {}
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // What "GetRuntimeClassView" hands out: makes a grid view as a child of
    // parent. The view registers itself; its handle is then found with
    // "GetHObjectByCWnd".
    static QWidget* CreateView(QWidget* parent);

private:
    int ModuleCommand(const DataStruct& d, void* out);
};
