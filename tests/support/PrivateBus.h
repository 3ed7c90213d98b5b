#pragma once
// A session bus of a test's own (dbus-daemon with tests/support/session-bus.conf):
// nothing on it answers but what the test registers.
#include <QProcess>
#include <QString>

class PrivateBus {
public:
    // configFile: tests/support/session-bus.conf of the source tree.
    explicit PrivateBus(const QString& configFile);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when dbus-daemon could not start (not installed).
    QString Address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
