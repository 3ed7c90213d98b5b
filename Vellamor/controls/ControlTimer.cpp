/*
 * Hands out one-shot timers, from the installed factory when there is one, else Qt's own.
 */
#include "Vellamor/controls/ControlTimer.h"
#include <QObject>
#include <QTimer>
#include <utility>

namespace {
class QtControlTimer : public CControlTimer {
public:
    QtControlTimer(QObject* owner, std::function<void()> action)
    {
        m_timer.setSingleShot(true);
        // The owner is the connection's context: once it is destroyed the action no longer runs,
        // even if this timer is still counting.
        QObject::connect(&m_timer, &QTimer::timeout, owner, std::move(action));
    }
    void Start(int milliseconds) override { m_timer.start(milliseconds); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

ControlTimers::Factory& Slot()
{
    static ControlTimers::Factory factory;
    return factory;
}
}  // namespace

namespace ControlTimers {
Factory SetFactory(Factory factory) { return std::exchange(Slot(), std::move(factory)); }

std::unique_ptr<CControlTimer> Make(QObject* owner, std::function<void()> action)
{
    // An empty factory tests false, so setting one brings the Qt timers back.
    if (const Factory& factory = Slot()) return factory(owner, std::move(action));
    return std::make_unique<QtControlTimer>(owner, std::move(action));
}
}  // namespace ControlTimers
