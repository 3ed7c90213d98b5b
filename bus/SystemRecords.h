#pragma once
// Payload records of the host's own commands ("System").
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

// "TrayMessage": a server message to show near the notification area. The host
// keeps a copy; "DeleteTrayMessage" and "ClickTrayBalloon" go back to sender.
struct TrayMessageRecord {
    std::int32_t id = 0;       // one popup per number at a time
    std::uint64_t sender = 0;  // bus handle
    QString action;            // handed back with "ClickTrayBalloon"
    QString title;
    QString text;
};

// "ClientUpdate": (target path, source path) pairs applied when no connection window is open.
using ClientUpdateList = QList<QPair<QString, QString>>;
