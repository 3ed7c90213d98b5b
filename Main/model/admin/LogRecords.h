#pragma once
// The audit log as the log view asks for it and shows it: the query of
// "ReadLogs", the events it knows, and the reply's entries as grid rows.
#include "bus/GridCells.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Main {

// Server event name → label's translation key, ordered by name.
using LogEventTexts = std::map<QString, QString>;
LogEventTexts LogEventKeys();

struct LogQuery {
    std::optional<int> userId;  // a user chosen in the filter
    QString event;              // a server event name; empty: all
    int documentId = 0;         // 0: the whole system
    std::int64_t fromTime = 0;  // seconds since 1970-01-01 00:00 UTC
    std::int64_t toTime = 0;
};
QString LogQueryText(const LogQuery& query);

// Seconds in a text: white space, an optional sign, digits; 0 when none or
// beyond 64 bits.
std::int64_t ReadSeconds(const QString& text);

// One grid row of five cells per entry of the reply, in reply order. Event
// names missing from labels are added with an empty label. The time cell's
// sort value orders the rows by the time itself (its rank among the
// reply's times, so 64-bit times order too); the others sort by text. The
// cells hold texts of their own, the repeated user names and labels shared.
// A plainly shaped reply is read chunkChars of rows at a time (0: whole),
// from its end back, and a text moved in is let go of as it is read: a large
// reply is never held beside all of its rows, nor as a whole parsed tree.
// The rows are the same either way.
inline constexpr qsizetype kLogRowsChunk = 65536;
std::vector<GridRow> LogRows(QString replyText, std::map<QString, QString>& labels,
                             qsizetype chunkChars = kLogRowsChunk);
// The same rows from the reply's UTF-8 bytes as they came, pieces of about
// chunkBytes decoded one at a time: the whole reply is never held as text.
std::vector<GridRow> LogRowsUtf8(QByteArray utf8Reply, std::map<QString, QString>& labels,
                                 qsizetype chunkBytes = kLogRowsChunk);

}  // namespace Main
