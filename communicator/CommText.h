#pragma once
// Text conversions of the Communicator: QString inside, UTF-8 on the wire, and
// the ANSI code page for the few values the server or a proxy expects in it.
#include "bus/AnsiText.h"
#include <QByteArray>
#include <QString>
#include <optional>

namespace CommText {
// The whole text as UTF-8 bytes (no terminator); empty text gives no bytes.
QByteArray ToUtf8(const QString& text);
// Bytes decoded from UTF-8; bytes that are no UTF-8 become U+FFFD, the
// character shown in their place.
QString FromUtf8(const QByteArray& bytes);
QString FromUtf8(const char* bytes, qsizetype count);

// A text holding U+FFFD is never sent: it stands for bytes of the server's
// that were not read, and written back it would put the mark where they
// were. Empty when the text may go; else why it may not (what names the
// value).
QString ReplacedRefusal(const QString& text, const QString& what);

// The ANSI code page and its conversion live in the shared code page library,
// so that every module converts with the one configured code page.
using AnsiText::AnsiCodePage;
using AnsiText::ApplyCodePageSetting;
using AnsiText::IsKnownCodePage;
using AnsiText::kDefaultCodePage;
using AnsiText::SetAnsiCodePage;
using AnsiText::ToAnsi;
}  // namespace CommText
