#pragma once
// Where a published page is seen: its address on the connection's server.
#include <QString>
#include <QUrl>

namespace Main {
// The address of a published page: reply is what the server's "_url" gave
// for it, host the connection's host text ("name[:port]" or
// "scheme://name[:port]"; a bare host is reached over http). Empty unless
// reply is a path on that server: it starts with one "/" and holds no blank,
// control character or backslash. Nothing of host but its scheme, name and
// port is kept.
QUrl PublishedAddress(const QString& host, const QString& reply);
}  // namespace Main
