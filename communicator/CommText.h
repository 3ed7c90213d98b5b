#pragma once
// Text conversions of the Communicator: QString inside, UTF-8 on the wire, and
// the ANSI code page for the few values the server or a proxy expects in it.
#include <QByteArray>
#include <QString>
#include <optional>

namespace CommText {
// The whole text as UTF-8 bytes (no terminator); empty text gives no bytes.
QByteArray ToUtf8(const QString& text);
// Bytes decoded from UTF-8.
QString FromUtf8(const QByteArray& bytes);
QString FromUtf8(const char* bytes, qsizetype count);

// The text in the ANSI code page (iconv name, "WINDOWS-1251" unless set).
// A character the code page cannot hold makes the conversion fail: nullopt,
// and *error (when given) says which character.
std::optional<QByteArray> ToAnsi(const QString& text, QString* error = nullptr);
void SetAnsiCodePage(const QByteArray& iconvName);
QByteArray AnsiCodePage();

// The code page when none is configured.
inline constexpr char kDefaultCodePage[] = "WINDOWS-1251";
// Whether name is a plain code page name the converter knows (letters,
// digits and "-_.:" only, so that no conversion suffix such as "//TRANSLIT"
// can make it replace characters silently).
bool IsKnownCodePage(const QString& name);
// Applies the configured code page: an empty name gives the default; an
// unknown one is reported in the log and the default is kept. Returns the
// code page now in use.
QByteArray ApplyCodePageSetting(const QString& name);
}  // namespace CommText
