/*
 * Answers notification calls over D-Bus and keeps a growing log of them beside a list of the ids
 * still open. Notify feeds both; CloseNotification, Click and Dismiss act only on an open id, take
 * it off the list and emit signals, which the exported object carries to the bus clients.
 */
#include "tests/support/NotificationStandIn.h"
#include <QDBusConnectionInterface>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

NotificationStandIn::~NotificationStandIn() { Unregister(); }

bool NotificationStandIn::Register(const QDBusConnection& bus)
{
    // Lets go of an earlier bus first, since m_bus is about to be overwritten.
    Unregister();
    m_bus = bus;
    if (!m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return false;
    if (!m_bus.registerService(kService)) {
        // Without the name the object goes too, as Unregister does nothing while m_registered is
        // false.
        m_bus.unregisterObject(kPath);
        return false;
    }
    m_registered = true;
    return true;
}

void NotificationStandIn::Unregister()
{
    if (!m_registered) return;
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    m_registered = false;
}

uint NotificationStandIn::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                 const QString& summary, const QString& body, const QStringList& actions,
                                 const QVariantMap&, int expireTimeout)
{
    // An id still open is reused, otherwise the counter moves on: the first call gets 1, one
    // replacing 1 gets 1 again, but 2 once 1 has closed.
    const uint id = replacesId && m_open.contains(replacesId) ? replacesId : m_next++;
    if (!m_open.contains(id)) m_open << id;
    m_calls << NotifyCall{id, appName, appIcon, summary, body, actions, expireTimeout};
    if (m_noted) m_noted(m_calls.back());
    return id;
}

void NotificationStandIn::CloseNotification(uint id)
{
    // Reason 3 means closed by this call.
    if (m_open.removeAll(id)) emit NotificationClosed(id, 3);
}

QStringList NotificationStandIn::GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

QString NotificationStandIn::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("QUOR tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("quor-notification-standin");
}

void NotificationStandIn::Click(uint id, const QString& action)
{
    if (!m_open.contains(id)) return;
    emit ActionInvoked(id, action);
    // As most desktops do: a clicked notification goes.
    m_open.removeAll(id);
    emit NotificationClosed(id, 2);
}

void NotificationStandIn::Dismiss(uint id, uint reason)
{
    if (m_open.removeAll(id)) emit NotificationClosed(id, reason);
}
