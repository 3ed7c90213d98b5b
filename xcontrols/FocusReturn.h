#pragma once
#include <QApplication>
#include <QPointer>
#include <QWidget>

// A window that takes the activation and closes leaves it to the window
// manager. Where none hands it back (a bare X server, the offscreen
// platform) the window that was active before stays inactive with no focus
// widget, and the keys typed next reach none of its widgets: an editor's
// Ctrl+Enter right after its script dialog did nothing. Held for as long as
// such a window shows, this gives that window the activation back, and with
// it its focus widget, unless another window has taken it meanwhile.
class FocusReturn {
public:
    FocusReturn() : m_window(QApplication::activeWindow()), m_focus(QApplication::focusWidget()) {}
    ~FocusReturn()
    {
        if (QCoreApplication::closingDown()) return;
        const QWidget* now = QApplication::activeWindow();
        if ((now && now->isVisible()) || !m_window || !m_window->isVisible()) return;
        m_window->activateWindow();
        if (m_focus && m_focus->window() == m_window && m_focus->isVisible())
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};
