#include "bus/WindowFactoryModule.h"
#include "bus/BusReply.h"
#include "bus/ChildFrameInfo.h"
#include <cstring>

int Bus::ReplyWindowFactory(void* out, WindowFactory create, void* instance, const char16_t* menuName)
{
    if (out) {
        ChildFrameInfo info;
        info.instance = instance;
        info.create = create;
        info.menuName = menuName;
        std::memcpy(out, &info, sizeof info);
    }
    return 1;
}

int Bus::ReplyWindowHandle(const DataStruct& in, void* out)
{
    DataStruct reply = in;
    reply.handle = FindWindowHandle(in.payload);
    CopyReply(reply, out);
    return 1;
}

WindowFactoryModule::WindowFactoryModule(const QString& name, Bus::WindowFactory first, const char16_t* secondKind,
                                         Bus::WindowFactory second)
    : ListenCom(name), m_first(first), m_secondKind(secondKind), m_second(second)
{}

int WindowFactoryModule::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    if (handle != moduleHandle) return ListenCom::OnBusCommand(handle, in, out);
    const DataStruct& d = *in;
    const bool second = d.Is(m_secondKind);
    // Any address inside the module marks it: the first factory's.
    if (second || d.Is(u"GetRuntimeClass"))
        return Bus::ReplyWindowFactory(out, second ? m_second : m_first, reinterpret_cast<void*>(m_first));
    if (d.Is(u"GetHObjectByCWnd")) return Bus::ReplyWindowHandle(d, out);
    if (d.Is(u"Exit")) return 1;
    return 0;
}
