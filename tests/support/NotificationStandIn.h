#pragma once
// A stand-in for the desktop's notification service
// ("org.freedesktop.Notifications" on a session bus), for the tests of the
// program's server messages and for the Wayland walk: it takes every Notify
// as a desktop would, notes it, and lets the test play the user: a click
// (ActionInvoked "default") or a notification that expires or is dismissed
// (NotificationClosed). Registered on whichever bus a test gives it.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

struct NotifyCall {
    uint id = 0;
    QString appName;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    int timeout = 0;
};

class NotificationStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationStandIn(QObject* parent = nullptr) : QObject(parent) {}
    ~NotificationStandIn() override;

    // Takes the service's name and object on the bus; false when another owns it.
    bool Register(const QDBusConnection& bus);
    // Gives the name up again: the desktop has no service any more.
    void Unregister();

    const QList<NotifyCall>& Calls() const { return m_calls; }
    QList<uint> Open() const { return m_open; }
    // Called for every Notify (the program notes it in a file).
    void SetOnNotify(std::function<void(const NotifyCall&)> noted) { m_noted = std::move(noted); }

    // The user: a click on the notification, or its going (1 expired, 2 dismissed).
    void Click(uint id, const QString& action = QStringLiteral("default"));
    void Dismiss(uint id, uint reason = 2);

public Q_SLOTS:
    // The service, as the desktop offers it.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& actionKey);

private:
    QDBusConnection m_bus{QString()};
    bool m_registered = false;
    uint m_next = 1;
    QList<NotifyCall> m_calls;
    QList<uint> m_open;
    std::function<void(const NotifyCall&)> m_noted;
};
