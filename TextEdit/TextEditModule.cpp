// The module "TextEdit": hands out the factories of its frame (a design
// template editor) and of its view (a text area other windows embed), and
// finds a window's handle; everything else goes to the windows.
#include "TextEdit/TextEditWindows.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/ChildFrameInfo.h"
#include <cstring>

QString ModuleName = QStringLiteral("TextEdit");

namespace {

QWidget* CreateFrame(QWidget* parent) { return new CTextEditFrame(parent); }
QWidget* CreateView(QWidget* parent) { return new CTextEditView(parent, true); }

class CTextEditApp : public ListenCom {
public:
    CTextEditApp() : ListenCom(QStringLiteral("TextEdit")) {}

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (!in) return 0;
        if (handle != moduleHandle) return ListenCom::OnBusCommand(handle, in, out);
        const DataStruct& d = *in;
        const bool view = d.Is(u"GetRuntimeClassView");
        if (view || d.Is(u"GetRuntimeClass")) {
            if (out) {
                ChildFrameInfo info;
                info.instance = reinterpret_cast<void*>(&CreateFrame);
                info.create = view ? &CreateView : &CreateFrame;
                std::memcpy(out, &info, sizeof info);
            }
            return 1;
        }
        if (d.Is(u"GetHObjectByCWnd")) {
            DataStruct reply = d;
            reply.handle = Bus::FindWindowHandle(d.payload);
            Bus::CopyReply(reply, out);
            return 1;
        }
        // Windows go with their parents; nothing else to let go at the end.
        if (d.Is(u"Exit")) return 1;
        return 0;
    }
};

CTextEditApp theApp;

}  // namespace

ListenCom* BusModuleListener() { return &theApp; }
