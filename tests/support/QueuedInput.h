#pragma once
// Keys and clicks queued as the window system queues what the user types or
// clicks: a wait that holds back user input holds these back as it would hold
// back real input, and lets them through when it would let real input
// through. QTest's own helpers deliver at once and cannot show either.
#include <QEvent>
#include <QPointF>
#include <QString>
#include <QWindow>

// Qt's entry for input from the window system (exported; its header is
// private and not installed here).
class QWindowSystemInterface {
public:
    struct AsynchronousDelivery;
    template <typename Delivery>
    static bool handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                               const QString& text, bool autoRepeat, ushort count);
    template <typename Delivery>
    static bool handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                 Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers modifiers,
                                 Qt::MouseEventSource source);
};

namespace QueuedInput {
// A key pressed and released in window (it goes to the window's focus).
inline void TypeKey(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    using Queue = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleKeyEvent<Queue>(window, QEvent::KeyPress, key, modifiers, QString(), false, 1);
    QWindowSystemInterface::handleKeyEvent<Queue>(window, QEvent::KeyRelease, key, modifiers, QString(), false, 1);
}

// A left click at a point of window.
inline void Click(QWindow* window, QPointF at)
{
    using Queue = QWindowSystemInterface::AsynchronousDelivery;
    const QPointF global = window->mapToGlobal(at.toPoint());
    QWindowSystemInterface::handleMouseEvent<Queue>(window, at, global, Qt::LeftButton, Qt::LeftButton,
                                                    QEvent::MouseButtonPress, Qt::NoModifier,
                                                    Qt::MouseEventNotSynthesized);
    QWindowSystemInterface::handleMouseEvent<Queue>(window, at, global, Qt::NoButton, Qt::LeftButton,
                                                    QEvent::MouseButtonRelease, Qt::NoModifier,
                                                    Qt::MouseEventNotSynthesized);
}
}  // namespace QueuedInput
