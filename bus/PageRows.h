#pragma once
// A list reply kept to what was asked. The server is asked for one page of
// rows; a reply that holds more (a faulty or hostile server) would be parsed
// and kept whole, for as long as the list lives. The rows past the page are
// cut from the reply before it is parsed, in place: from its text, or from
// its UTF-8 bytes before any text is made of them (the Communicator cuts a
// page read with "ReadGrid" and a GridPageCap so).
#include <QByteArray>
#include <QString>

namespace Bus {

// Keeps at most maxRows children of the reply element's "data" child (the
// rest of the reply as it was) and answers how many were cut. A reply
// without such a "data", or one not well formed enough to find its end, is
// left alone. The bytes are cut where the decoded text would be: markup is
// ASCII, and no byte of a character of several bytes is.
qsizetype CapReplyRows(QString& text, qsizetype maxRows);
qsizetype CapReplyRows(QByteArray& utf8, qsizetype maxRows);

}  // namespace Bus
