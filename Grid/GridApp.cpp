#include "Grid/GridApp.h"
#include "bus/WindowFactoryModule.h"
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
    if (in.Is(u"GetRuntimeClassView")) return Bus::ReplyWindowFactory(out, &CGridApp::CreateView);
    if (in.Is(u"GetHObjectByCWnd")) return Bus::ReplyWindowHandle(in, out);
    // "Exit" at shut-down changes nothing: views go with their parent windows.
    return 0;
}
