#pragma once
// A reply of rows kept to what is shown. A list asks the server for one page
// of rows; a reply of far more (a faulty or hostile server) would be parsed
// and kept whole, for as long as its window lives. The rows past the bound
// are cut from the reply before it is parsed, in place: from its text, or
// from its UTF-8 bytes before any text is made of them (the Communicator cuts
// a page read with "ReadGrid" and a GridPageCap so). The audit log, whose
// rows are the reply element's own, keeps every entry instead, in a form far
// smaller than rows (Main's LogEntries).
#include <QByteArray>
#include <QString>

namespace Bus {

// Where a reply's rows stand: the children of the reply element's "data"
// child (a list's page), or the reply element's own children (the log's shape).
enum class RowsIn { DataChild, ReplyElement };

// Keeps at most maxRows rows (the rest of the reply as it was) and answers
// how many were cut. A reply without the element holding them, or one not
// well formed enough to find that element's end, is left alone. The bytes
// are cut where the decoded text would be: markup is ASCII, and no byte of a
// character of several bytes is.
qsizetype CapReplyRows(QString& text, qsizetype maxRows, RowsIn in = RowsIn::DataChild);
qsizetype CapReplyRows(QByteArray& utf8, qsizetype maxRows, RowsIn in = RowsIn::DataChild);

}  // namespace Bus
