#include "Grid/GridApp.h"
#include "bus/ChildFrameInfo.h"
#include "bus/BusGlue.h"
#include "Grid/GridView.h"
#include <cstring>

QWidget* CGridApp::CreateView(QWidget* parent) { return new CGridView(parent); }

int CGridApp::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    // Commands work on a copy; a reply is the whole copy.
    DataStruct d = *in;
    if (handle != moduleHandle) {
        const CatcherRegistry::Hold entry = registry.Acquire(handle);
        if (auto* view = qobject_cast<CGridView*>(entry.Window())) {
            bool writeReply = false;
            const int result = view->RunViewCommand(d, writeReply);
            if (result != CGridView::kNotAViewCommand) {
                if (writeReply && out) std::memcpy(out, &d, sizeof d);
                return result;
            }
        }
        if (CCatcher* receiver = entry.Catcher(); receiver && receiver->OnBusCommand(handle, in, out)) return 1;
    }
    return ModuleCommand(d, out);
}

int CGridApp::ModuleCommand(const DataStruct& in, void* out)
{
    DataStruct d = in;
    if (d.Is(u"GetRuntimeClassView")) {
        if (out) {
            ChildFrameInfo info;
            info.create = &CGridApp::CreateView;
            std::memcpy(out, &info, sizeof info);
        }
        return 1;
    }
    if (d.Is(u"GetHObjectByCWnd")) {
        d.handle = Bus::FindWindowHandle(d.payload);
        if (out) std::memcpy(out, &d, sizeof d);
        return 1;
    }
    // "Exit" at shut-down changes nothing: views go with their parent windows.
    return 0;
}
