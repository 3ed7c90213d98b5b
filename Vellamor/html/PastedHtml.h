#pragma once
// HTML from the clipboard on its way into the HTML field: the fragment of a
// clipboard block, its text, and the clean-up it goes through before it is
// inserted. Plain text in, text out.
//
// The clipboard's "text/html" is usually the copied fragment itself. A block
// in the Windows form (a header of "Name:value" lines) names the fragment by
// byte offsets; those come from whoever put the block there and are checked
// against the block as it is.
#include <QByteArray>
#include <QString>

namespace HtmlCleanup {

// The fragment of a clipboard block: with both "StartFragment:" and
// "EndFragment:" in it, the bytes between the two decimal offsets that follow
// them, each clamped into the block (0 <= start <= end <= size; a number too
// large to read counts as past the end, a sign or no digits as 0); without
// either field the whole block.
QByteArray ClipboardFragment(const QByteArray& block);

// The fragment's text: UTF-8 (malformed sequences become U+FFFD), a UTF-16
// text that starts with its byte order mark as UTF-16; the byte order mark
// dropped and the text ended at the first NUL.
QString ClipboardText(const QByteArray& bytes);

// The clean-up of pasted HTML: office markup removed (CleanOfficeHtml with its
// default lists), then active content (FilterPastedHtml), then, with tidy,
// Tidy's well-formed body content, filtered once more.
QString CleanPastedHtml(const QString& html, bool tidy, bool asXml);

}  // namespace HtmlCleanup
