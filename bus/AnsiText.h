#pragma once
// The ANSI code page of the program: the few texts that the server or a proxy
// expects in it (password digests, proxy credentials) are converted with
// iconv to the configured code page ("codepage" in the local store,
// Windows-1251 unless set). One setting per process, shared by every module.
#include <QByteArray>
#include <QString>
#include <optional>

namespace AnsiText {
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

// MD5 of the text's bytes in the code page, as 32 lower-case hex digits; the
// bytes end at the first zero. nullopt when the code page cannot hold one of
// the characters: such a text is refused, never altered.
std::optional<QString> MD5HexOfText(const QString& text);
}  // namespace AnsiText
