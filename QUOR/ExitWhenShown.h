#pragma once
// A seam for the start benchmark (bench/start_bench.cpp), shared by the program and its bare peer
// so both are timed at the same moment: with QUOR_EXIT_WHEN_SHOWN=1 in the environment, the first
// time a main window (a QMainWindow) is exposed on the screen it is painted as usual, then "shown"
// and a line end go to the standard output and the process ends at once with status 0, cleaning up
// nothing (only the start is timed; a dialog's own event loop, which a window may be exposed under,
// would outlive a mere end of the event loop). Without the variable nothing is installed and the
// program runs as always.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <unistd.h>

namespace ExitWhenShown {
class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType()) return false;
        auto* window = static_cast<QWindow*>(watched);
        if (!IsMainWindow(window)) return false;
        // The window paints itself while it handles the exposure: it is on the screen after that.
        watched->event(event);
        if (!window->isExposed()) return true;
        static const char kShown[] = "shown\n";
        [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, kShown, sizeof kShown - 1);
        std::_Exit(0);
    }

private:
    static bool IsMainWindow(const QWindow* window)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window) return qobject_cast<QMainWindow*>(widget) != nullptr;
        return false;
    }
};

// Installs the watcher when the variable asks for it; call once, after the application is made.
inline void InstallIfAsked()
{
    const char* asked = std::getenv("QUOR_EXIT_WHEN_SHOWN");
    if (!asked || asked[0] != '1') return;
    QCoreApplication::instance()->installEventFilter(new Watcher(QCoreApplication::instance()));
}
}  // namespace ExitWhenShown
