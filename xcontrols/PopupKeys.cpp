#include "xcontrols/PopupKeys.h"
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

namespace {
class PopupKeyGuard : public QObject {
public:
    using QObject::QObject;

protected:
    // Keys reach the web engine's own objects too, whose classes are built
    // without run-time type information: the undefined-behaviour checker
    // cannot tell their type and takes any call on them for a bad one.
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        // A key's first stop is the window the platform gave it to; the
        // widgets, and the filters that act for them, see it only after.
        if (!watched->isWindowType()) return false;
        const auto& key = *static_cast<const QKeyEvent*>(event);
        if (type == QEvent::ShortcutOverride) {
            m_offered.reset();
            if (QWidget* popup = QApplication::activePopupWidget())
                m_offered = Offer{key.key(), key.modifiers(), key.nativeScanCode(), popup};
            return false;
        }
        // The press follows its offer at once; anything else ends the offer.
        const std::optional<Offer> offer = std::exchange(m_offered, std::nullopt);
        if (type != QEvent::KeyPress || !offer || offer->key != key.key() || offer->modifiers != key.modifiers() ||
            offer->scanCode != key.nativeScanCode())
            return false;
        // Still open: the press is the pop-up's, and Qt delivers it there.
        if (offer->popup && offer->popup == QApplication::activePopupWidget()) return false;
        event->accept();
        return true;
    }

private:
    struct Offer {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode = 0;
        QPointer<QWidget> popup;
    };
    std::optional<Offer> m_offered;
};

QPointer<PopupKeyGuard> g_guard;
}  // namespace

void PopupKeys::Install()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || g_guard) return;
    g_guard = new PopupKeyGuard(app);
    app->installEventFilter(g_guard);
}
