/*
 * Keeps one replaceable function for the whole process; HeldModifiers calls it when set and
 * otherwise queries the keyboard directly.
 */
#include "Main/frame/HeldKeys.h"
#include <QGuiApplication>

namespace {
std::function<Qt::KeyboardModifiers()>& Seam()
{
    static std::function<Qt::KeyboardModifiers()> state;
    return state;
}
}  // namespace

Qt::KeyboardModifiers Main::HeldModifiers()
{
    const auto& state = Seam();
    return state ? state() : QGuiApplication::queryKeyboardModifiers();
}

void Main::SetHeldModifiers(std::function<Qt::KeyboardModifiers()> state) { Seam() = std::move(state); }
