#pragma once
// The editor module's listener: it registers as "Vellamor", hands out the
// editor's window classes (the frame and the view), and routes a command sent
// to an editor's handle (the frame's or the view's) to the view behind it.
#include "bus/Catcher.h"

class CContentView;
class QWidget;

class CVellamorApp : public ListenCom {
public:
    CVellamorApp() : ListenCom(QStringLiteral("Vellamor")) {}
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // The factories "GetRuntimeClass" and "GetRuntimeClassView" hand out.
    // The frame comes with its view, ready for a template; a view made alone
    // has had its initial update too.
    static QWidget* CreateFrame(QWidget* parent);
    static QWidget* CreateView(QWidget* parent);

    // A view command for view: its result, or kNotAViewCommand.
    static constexpr int kNotAViewCommand = -1;
    static int RunViewCommand(CContentView& view, const DataStruct& d, void* out);

private:
    int ModuleCommand(const DataStruct& d, void* out);
};
