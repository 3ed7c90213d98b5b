#pragma once
// A list reply kept to what was asked. The server is asked for one page of
// rows; a reply that holds more (a faulty or hostile server) would be parsed
// and kept whole, for as long as the list lives. The rows past the page are
// cut from the reply's text before it is parsed, without a copy of it.
#include <QString>

namespace Main {

// The most columns a list takes from a header, and the most characters it
// shows of one cell.
inline constexpr int kMaxListColumns = 256;
inline constexpr qsizetype kMaxCellChars = 65536;

// Keeps at most maxRows children of the reply element's "data" child in text
// (the rest of the reply as it was) and answers how many were cut. A text
// without such a "data", or one not well formed enough to find its end, is
// left alone.
qsizetype CapReplyRows(QString& text, qsizetype maxRows);

}  // namespace Main
