#pragma once
// Which modifier keys are held at the moment a command runs (Shift publishes
// in another mode, Ctrl opens the column choice instead of the templates).
// Tests put their own state in place of the keyboard's.
#include <Qt>
#include <functional>

namespace Main {
// The keyboard's modifiers now, or the state a test put in place.
Qt::KeyboardModifiers HeldModifiers();
// Empty: the keyboard's again.
void SetHeldModifiers(std::function<Qt::KeyboardModifiers()> state);
}  // namespace Main
