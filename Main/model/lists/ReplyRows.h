#pragma once
// What a list takes of a reply: the rows past the page are cut before the
// reply is parsed (Bus::CapReplyRows, by the Communicator as it reads a page);
// of what is left, at most these columns of a header and characters of a
// cell are taken.
#include <QtGlobal>

namespace Main {

// The most columns a list takes from a header, and the most characters it
// shows of one cell.
inline constexpr int kMaxListColumns = 256;
inline constexpr qsizetype kMaxCellChars = 65536;

}  // namespace Main
