/*
 * Converts between QString and UTF-8 bytes: strict on the way out, where text that cannot be
 * encoded throws, and lenient on the way in.
 */
#include "Vellamor/html/Utf8Text.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

namespace Utf8Text {
QByteArray ToUtf8(const QString& text)
{
    if (text.isEmpty()) return QByteArray();
    // Stateless makes a high surrogate at the very end of the text an error instead of a remainder
    // kept for a next call.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) throw std::invalid_argument("text holds a lone surrogate");
    return bytes;
}

QString FromUtf8(const char* bytes, qsizetype count)
{
    if (!bytes || count < 1) return QString();
    return QString::fromUtf8(bytes, count);
}
}  // namespace Utf8Text
