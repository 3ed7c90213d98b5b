#pragma once
// The program's end as it comes while the GUI thread waits inside a call: at
// the first event that wait takes, it looks whether a wait for a server is
// under way (the host's end closes no window around one and waits for it to
// return), then ends every wait as the host's end does (ServerWait::Abandon).
// The test lifts the hold (Abandon(false)) once the call has returned.
#include "bus/ServerWait.h"
#include <QObject>
#include <QTimer>

class EndDuringWait {
public:
    EndDuringWait()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_looked) return;
            m_looked = true;
            m_sawAWait = ServerWait::Underway();
            ServerWait::Abandon(true);
        });
        m_timer.start();
    }
    EndDuringWait(const EndDuringWait&) = delete;
    EndDuringWait& operator=(const EndDuringWait&) = delete;

    // Whether the wait took events at all, and whether it was a wait for a server then.
    bool Looked() const { return m_looked; }
    bool SawAWait() const { return m_sawAWait; }

private:
    QTimer m_timer;
    bool m_looked = false;
    bool m_sawAWait = false;
};
