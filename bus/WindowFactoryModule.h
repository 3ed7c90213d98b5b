#pragma once
// The replies every module that makes windows for other modules gives, and
// the listener of a module whose own commands are only those replies.
#include "bus/BusGlue.h"

class QWidget;

namespace Bus {
using WindowFactory = QWidget* (*)(QWidget* parent);
// "GetRuntimeClass" and its variants: a ChildFrameInfo with the factory (and
// the module's mark and menu, where it has them) written to out, when there
// is one. 1.
int ReplyWindowFactory(void* out, WindowFactory create, void* instance = nullptr, const char16_t* menuName = nullptr);
// "GetHObjectByCWnd": the request with the handle of the window in its
// payload (FindWindowHandle) written to out, when there is one. 1.
int ReplyWindowHandle(const DataStruct& in, void* out);
}  // namespace Bus

// "GetRuntimeClass" makes the module's first window kind, the command named
// by secondKind its second kind; "GetHObjectByCWnd" finds a window's handle;
// "Exit" is answered with nothing to do, as the windows go with their
// parents. Commands to a window's sub-handle go to the window's receiver
// (ListenCom).
class WindowFactoryModule : public ListenCom {
public:
    WindowFactoryModule(const QString& name, Bus::WindowFactory first, const char16_t* secondKind,
                        Bus::WindowFactory second);
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

private:
    Bus::WindowFactory m_first;
    const char16_t* m_secondKind;
    Bus::WindowFactory m_second;
};
