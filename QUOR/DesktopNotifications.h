#pragma once
// Server messages as the desktop's own notifications, where the desktop
// offers the freedesktop notification service on the session bus
// ("org.freedesktop.Notifications": GNOME, KDE, most panels, on Wayland and
// X11 alike). Each notification carries the action "default", which the
// desktop runs when the user clicks it. Every call is asynchronous: the GUI
// thread never waits for the bus, and a desktop without the service (a bare
// compositor, no session bus) answers "refused" so that the caller shows the
// message in its own popup.
//
// A notification is known by the caller's key (the message's id).
//   shown(key)    the desktop took it and shows it
//   refused(key)  nobody took it within kCallTimeoutMs: show it otherwise
//   clicked(key)  the user clicked it
//   closed(key)   it went (expired, dismissed, or taken away by Close)
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class CDesktopNotifications : public QObject {
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 5000;

    // Talks to the service on bus (normally the session bus).
    explicit CDesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    bool BusConnected() const { return m_bus.isConnected(); }
    // Asks the desktop to show a notification; actionText names the click.
    void Show(int key, const QString& title, const QString& text, const QString& actionText);
    // Takes the notification away (at once, or as soon as the desktop has taken it).
    void Close(int key);
    // Keys the desktop shows (it answered with its id) and that are not gone yet.
    bool Showing(int key) const { return m_shown.contains(key); }

signals:
    void shown(int key);
    void refused(int key);
    void clicked(int key);
    void closed(int key);

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    void OnReply(int key, uint id, bool ok);

    QDBusConnection m_bus;
    QSet<int> m_asked;           // Notify sent, no answer yet
    QSet<int> m_closeWhenShown;  // Close asked while Notify was under way
    QHash<uint, int> m_keys;     // the desktop's notification id → key
    QHash<int, uint> m_shown;    // key → the desktop's notification id
};
