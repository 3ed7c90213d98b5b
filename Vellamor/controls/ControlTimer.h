#pragma once
// A one-shot timer of a template control. Controls take theirs from one
// module-wide source, so tests run a clock of their own instead of waiting.
#include <QtGlobal>
#include <functional>
#include <memory>

class QObject;

class CControlTimer {
public:
    virtual ~CControlTimer() = default;
    // (Re)starts the timer; its action runs once when the time is up, unless
    // the timer was stopped or started again before.
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

namespace ControlTimers {
using Factory = std::function<std::unique_ptr<CControlTimer>(QObject* owner, std::function<void()> action)>;
// Returns the factory it replaces; an empty one gives Qt timers.
Factory SetFactory(Factory factory);
// A timer that runs the action on the owner's thread while the owner lives.
std::unique_ptr<CControlTimer> Make(QObject* owner, std::function<void()> action);
}  // namespace ControlTimers
