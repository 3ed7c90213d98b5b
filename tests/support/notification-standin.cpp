// quor-notification-standin: the desktop's notification service played on
// the session bus (DBUS_SESSION_BUS_ADDRESS) for the Wayland walk.
//   quor-notification-standin --record FILE
// Each Notify it takes is a line of FILE: id, application, summary, body and
// the actions joined by ",", separated by tabs. Once it owns the service it
// says "ready" on stdout. The walk plays the user over the bus, on the object
// /org/quor/NotificationStandIn (interface org.quor.NotificationStandIn):
//   Click(uint id)    the user clicks the notification (ActionInvoked "default")
//   Dismiss(uint id)  the user dismisses it (NotificationClosed, reason 2)
//   Leave()           the service goes: the desktop has none any more
#include "tests/support/NotificationStandIn.h"
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <cstdio>

namespace {
class Control : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quor.NotificationStandIn")
public:
    explicit Control(NotificationStandIn& service) : m_service(service) {}

public Q_SLOTS:
    void Click(uint id) { m_service.Click(id); }
    void Dismiss(uint id) { m_service.Dismiss(id); }
    void Leave() { m_service.Unregister(); }

private:
    NotificationStandIn& m_service;
};
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || args[1] != QLatin1String("--record")) {
        std::fprintf(stderr, "usage: quor-notification-standin --record FILE\n");
        return 2;
    }
    QFile record(args[2]);
    if (!record.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "quor-notification-standin: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    NotificationStandIn service;
    service.SetOnNotify([&record](const NotifyCall& c) {
        const QStringList fields{QString::number(c.id), c.appName, c.summary, c.body, c.actions.join(u',')};
        record.write(fields.join(u'\t').toUtf8() + '\n');
        record.flush();
    });
    Control control(service);
    if (!bus.isConnected() || !service.Register(bus) ||
        !bus.registerObject(QStringLiteral("/org/quor/NotificationStandIn"), &control,
                            QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "quor-notification-standin: cannot take the service on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "notification-standin.moc"
