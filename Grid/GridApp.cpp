#include "GridApp.h"
#include "ChildFrameInfo.h"
#include "GridBus.h"
#include "GridView.h"
#include <cstring>

QWidget* CGridApp::CreateView(QWidget* parent) { return new CGridView(parent); }

int CGridApp::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    // Commands work on a copy; a reply is the whole copy.
    DataStruct d = *in;
    if (handle != moduleHandle) {
        const auto w = windows.find(handle);
        if (w != windows.end())
            if (auto* view = qobject_cast<CGridView*>(w->second)) {
                bool writeReply = false;
                const int result = view->RunViewCommand(d, writeReply);
                if (result != CGridView::kNotAViewCommand) {
                    if (writeReply && out) std::memcpy(out, &d, sizeof d);
                    return result;
                }
            }
        const auto c = catchers.find(handle);
        if (c != catchers.end() && c->second && c->second->OnBusCommand(handle, in, out)) return 1;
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
        d.handle = FindCatcherHandle(d.payload);
        if (out) std::memcpy(out, &d, sizeof d);
        return 1;
    }
    // "Exit" at shut-down changes nothing: views go with their parent windows.
    return 0;
}
