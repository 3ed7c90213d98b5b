// The module "Tree": hands out the factories of its two view kinds and finds a
// view's sub-handle by its window; everything else goes to the views.
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "Tree/TreeView.h"
#include <cstring>

QString ModuleName = QStringLiteral("Tree");

namespace {

QWidget* CreatePlainView(QWidget* parent) { return new CTreeView(parent, false); }
QWidget* CreateSplitterView(QWidget* parent) { return new CTreeView(parent, true); }

class CTreeApp : public ListenCom {
public:
    CTreeApp() : ListenCom(QStringLiteral("Tree")) {}

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (!in) return 0;
        if (handle != moduleHandle) return ListenCom::OnBusCommand(handle, in, out);
        const DataStruct& d = *in;
        const bool splitter = d.Is(u"GetRuntimeClassSplitter");
        if (splitter || d.Is(u"GetRuntimeClass")) {
            if (out) {
                ChildFrameInfo info;
                info.instance = reinterpret_cast<void*>(&CreatePlainView);
                info.create = splitter ? &CreateSplitterView : &CreatePlainView;
                std::memcpy(out, &info, sizeof info);
            }
            return 1;
        }
        if (d.Is(u"GetHObjectByCWnd")) {
            DataStruct reply = d;
            reply.handle = Bus::FindWindowHandle(d.payload);
            if (out) std::memcpy(out, &reply, sizeof reply);
            return 1;
        }
        // Views go with their parent windows; nothing else to let go at the end.
        if (d.Is(u"Exit")) return 1;
        return 0;
    }
};

CTreeApp theApp;

}  // namespace

ListenCom* BusModuleListener() { return &theApp; }
