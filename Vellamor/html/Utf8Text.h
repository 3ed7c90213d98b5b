#pragma once
// The two UTF-8 conversions of the HTML editing code (clean-up of pasted
// text, the encoding of what is saved).
#include <QByteArray>
#include <QString>

namespace Utf8Text {
// The UTF-8 bytes of text, no terminating zero; an empty text gives no bytes.
// Throws std::invalid_argument for text that has no UTF-8 form (a lone
// surrogate): such text is damaged, and writing a stand-in would hide that.
QByteArray ToUtf8(const QString& text);
// The text of count UTF-8 bytes; a malformed sequence becomes U+FFFD.
// Nothing for a null pointer or a count below 1.
QString FromUtf8(const char* bytes, qsizetype count);
inline QString FromUtf8(const QByteArray& bytes) { return FromUtf8(bytes.constData(), bytes.size()); }
}  // namespace Utf8Text
