#include "xcontrols/ScreenFit.h"
#include "xcontrols/DialogOwner.h"
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {
// Windows the rule applies to: application windows, dialogs and tool
// windows. Menus, tool tips and pop-ups place themselves.
bool Placed(const QWidget* w)
{
    if (!w || !w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool: return true;
    default: return false;
    }
}

bool Frameless(const QWidget* w)
{
    return w->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
}

QMargins MarginsOf(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

bool Framed(const QWidget* w) { return w->isVisible() && w->frameGeometry() != w->geometry(); }

QScreen* ScreenOf(const QWidget* window)
{
    QScreen* screen = nullptr;
    // A window not shown yet opens where the window it belongs to stands.
    if (!window->isVisible() && window->parentWidget()) screen = window->parentWidget()->window()->screen();
    if (!screen) screen = window->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

class FitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize && type != QEvent::Hide)
            return false;
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!Placed(w) || m_fitting) return false;
        switch (type) {
        case QEvent::Show:
            // Before the window reaches the screen: the desktop learns its owner with it.
            DialogOwner::Give(w);
            Apply(w);
            // The frame is known only once the window manager has taken the
            // window: it is fitted again then. An X window manager frames it a
            // little later and moves it; under Wayland the program draws the
            // frame itself as the window shows, and nothing moves: it is
            // looked at again right after the show.
            if (!Frameless(w) && !Framed(w)) {
                m_awaitingFrame.emplace_back(w);
                QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(w)] {
                    if (window && window->isVisible() && Framed(window) && Forget(window)) Apply(window);
                });
            }
            break;
        case QEvent::Hide: Forget(w); break;
        default:
            if (Framed(w) && Forget(w)) {
                Apply(w);
            } else if (type == QEvent::Resize && w->isVisible() && !(w->windowState() & Qt::WindowMinimized)) {
                // A window that grows itself once shown (to its page's size,
                // say) stays within the screen too.
                const QSize limit = ScreenFit::FreeClientArea(w).size();
                if (w->width() > limit.width() || w->height() > limit.height()) Apply(w);
            }
            break;
        }
        return false;
    }

private:
    void Apply(QWidget* w)
    {
        m_fitting = true;
        ScreenFit::Fit(w);
        m_fitting = false;
    }
    // Whether the window was waiting for its frame (it waits no more).
    bool Forget(QWidget* w)
    {
        bool found = false;
        std::erase_if(m_awaitingFrame, [w, &found](const QPointer<QWidget>& p) {
            if (p == w) found = true;
            return !p || p == w;
        });
        return found;
    }

    bool m_fitting = false;
    std::vector<QPointer<QWidget>> m_awaitingFrame;
};

QPointer<FitFilter> g_filter;
}  // namespace

QMargins ScreenFit::FrameMargins(const QWidget* window)
{
    if (!window || Frameless(window)) return {};
    if (Framed(window)) return MarginsOf(window);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && Placed(other) && !Frameless(other) && Framed(other)) return MarginsOf(other);
    return {};
}

QRect ScreenFit::FreeClientArea(const QWidget* window)
{
    if (!window) return {};
    QScreen* screen = ScreenOf(window);
    if (!screen) return {};
    return screen->availableGeometry().marginsRemoved(FrameMargins(window));
}

void ScreenFit::Fit(QWidget* window)
{
    if (!Placed(window)) return;
    QScreen* screen = ScreenOf(window);
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QMargins m = FrameMargins(window);
    const QRect area = free.marginsRemoved(m);
    if (area.isEmpty()) return;

    const QSize before = window->size();
    const QSize size = before.boundedTo(area.size()).expandedTo(window->minimumSize());
    if (size != before) window->resize(size);

    // The frame stands where the window's position says (the frame's corner),
    // before and after the manager has framed it.
    QRect frame(window->pos(), size.grownBy(m));
    if (free.contains(frame)) return;
    if (size != before) frame.moveCenter(QRect(window->pos(), before.grownBy(m)).center());
    // Too large even so (its minimum): the top left corner, with the title, stays on the screen.
    const int x =
        std::clamp(frame.left(), free.left(), std::max(free.left(), free.left() + free.width() - frame.width()));
    const int y =
        std::clamp(frame.top(), free.top(), std::max(free.top(), free.top() + free.height() - frame.height()));
    if (QPoint(x, y) != window->pos()) window->move(x, y);
}

void ScreenFit::RoomForTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || box.windowTitle().isEmpty()) return;
    // The title bar's font is not known here. Window managers draw it about as
    // the application's bold font; Qt's own title bar (Wayland, where the
    // program draws its decoration) in a 14-pixel font. Both centre the title
    // over the whole bar and cut it where the icon or the buttons begin: it
    // needs its width and, on either side, room for the three buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    QFont bar = QApplication::font();
    bar.setPixelSize(14);
    const QFontMetrics fm(bold);
    const int text =
        std::max(fm.horizontalAdvance(box.windowTitle()), QFontMetrics(bar).horizontalAdvance(box.windowTitle()));
    const int buttons = 3 * (std::max(fm.height(), 18) + 6) + 16;
    const int width = std::min(text + 2 * buttons, FreeClientArea(&box).width());
    if (width <= 0) return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void ScreenFit::Install()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || g_filter) return;
    g_filter = new FitFilter(app);
    app->installEventFilter(g_filter);
}

void ScreenFit::Uninstall() { delete g_filter.data(); }
