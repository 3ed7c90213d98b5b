/*
 * Sends notification requests over D-Bus and tracks each by the caller's key until it is refused
 * or gone. Show puts the key in m_asked, and OnReply takes it out, then either reports refused or
 * links key and server id in m_keys and m_shown. Bus signals arrive with the id alone, so m_keys
 * leads back to the key, while Close goes from key to id through m_shown. A Close that comes
 * before the id is known is held until the answer.
 */
#include "QUOR/DesktopNotifications.h"
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
}  // namespace

CDesktopNotifications::CDesktopNotifications(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected()) return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(OnActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(OnNotificationClosed(uint, uint)));
}

void CDesktopNotifications::Show(int key, const QString& title, const QString& text, const QString& actionText)
{
    if (!m_bus.isConnected()) {
        // Said on the next turn of the event loop, as an answer from the bus would be.
        QMetaObject::invokeMethod(
            this, [this, key] { emit refused(key); }, Qt::QueuedConnection);
        return;
    }
    // The 0 replaces no earlier notification, and the -1 leaves the display time to the desktop.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The server's words are plain text; a desktop that reads markup in the
    // body must show them as they are, never as links or pictures.
    call << QStringLiteral("QUOR") << uint(0) << QStringLiteral("quor") << title << text.toHtmlEscaped()
         << QStringList{kDefaultAction, actionText}
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("quor")}} << int(-1);
    m_asked.insert(key);
    // No answer within the timeout finishes the watcher with an error, so the key cannot stay in
    // m_asked for good.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        OnReply(key, reply.isValid() ? reply.value() : 0, reply.isValid());
    });
}

void CDesktopNotifications::OnReply(int key, uint id, bool ok)
{
    if (!m_asked.remove(key)) return;
    // Taken out on failure too, or a later Show with the same key would be closed at once.
    const bool closeNow = m_closeWhenShown.remove(key);
    if (!ok) {
        if (!closeNow) emit refused(key);
        return;
    }
    m_keys.insert(id, key);
    m_shown.insert(key, id);
    emit shown(key);
    // With Close(7) called early and id 42 answered, shown(7) goes out first, then
    // CloseNotification(42). The key has left m_asked by now, so Close does not defer again.
    if (closeNow) Close(key);
}

void CDesktopNotifications::Close(int key)
{
    if (m_asked.contains(key)) {
        m_closeWhenShown.insert(key);
        return;
    }
    const auto it = m_shown.constFind(key);
    if (it == m_shown.cend()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << *it;
    m_bus.asyncCall(call, kCallTimeoutMs);
    // Gone for us now; the desktop's "closed" that follows finds nothing.
    m_keys.remove(*it);
    // Erased last, because the lines above still read the id through the iterator.
    m_shown.erase(it);
}

void CDesktopNotifications::OnActionInvoked(uint id, const QString& action)
{
    const auto it = m_keys.constFind(id);
    // Ids not held here are ignored.
    if (it == m_keys.cend() || action != kDefaultAction) return;
    emit clicked(*it);
}

void CDesktopNotifications::OnNotificationClosed(uint id, uint)
{
    const auto it = m_keys.constFind(id);
    if (it == m_keys.cend()) return;
    // Copied before the erase invalidates the iterator; both maps are cleared before closed goes
    // out, so Showing(key) is already false in its slots.
    const int key = *it;
    m_keys.erase(it);
    m_shown.remove(key);
    emit closed(key);
}
