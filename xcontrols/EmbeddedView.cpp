#include "xcontrols/EmbeddedView.h"
#include "bus/ChildFrameInfo.h"
#include <QFrame>
#include <QVBoxLayout>

EmbeddedView::EmbeddedView(EmbeddedViewBus bus) : m_bus(bus) {}

EmbeddedView::~EmbeddedView() { Destroy(); }

bool EmbeddedView::Create(const QString& module, QStringView runtimeCommand, QWidget* parent, const QRect& rect,
                          CCatcher* owner)
{
    Destroy();
    if (!m_bus.send || !m_bus.find || !m_bus.registerWindow || !m_bus.unregisterWindow || !parent) return false;
    const BusHandle module_ = m_bus.find(module);
    if (!module_) return false;

    ChildFrameInfo info;
    DataStruct ask = MakeCommand(runtimeCommand);
    if (m_bus.send(module_, &ask, &info) != 1 || !info.create) return false;

    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("EmbeddedViewFrame"));
    frame->setGeometry(rect);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* view = info.create(frame);
    if (!view) {
        delete frame;
        return false;
    }
    layout->addWidget(view);
    frame->show();

    DataStruct byWindow = MakeCommand(u"GetHObjectByCWnd");
    byWindow.payload = view;
    DataStruct reply = byWindow;
    reply.handle = 0;
    if (m_bus.send(module_, &byWindow, &reply) != 1 || !reply.handle) {
        delete frame;
        return false;
    }
    m_frame = frame;
    m_window = view;
    m_view = reply.handle;
    // A view that learns its owner from a later command of its own needs
    // no receiver of ours.
    if (!owner) return true;
    const BusHandle ownerHandle = m_bus.registerWindow(frame, owner);
    if (!ownerHandle) {
        m_frame.clear();
        m_window.clear();
        m_view = 0;
        delete frame;
        return false;
    }
    m_owner = ownerHandle;

    DataStruct parentOf = MakeCommand(u"SetParentHObject");
    parentOf.handle = m_owner;
    m_bus.send(m_view, &parentOf, nullptr);
    return true;
}

void EmbeddedView::Destroy()
{
    if (m_owner && m_bus.unregisterWindow) m_bus.unregisterWindow(m_owner);
    m_owner = 0;
    m_view = 0;
    m_window.clear();
    delete m_frame.data();
    m_frame.clear();
}

int EmbeddedView::Send(DataStruct& record, void* out) const
{
    if (!m_view || !m_bus.send) return 0;
    return m_bus.send(m_view, &record, out);
}

int EmbeddedView::Send(QStringView command, int value, int value2, void* payload, void* out) const
{
    DataStruct d = MakeCommand(command);
    d.value = value;
    d.value2 = value2;
    d.payload = payload;
    return Send(d, out);
}
