/*
 * Converts text between QString and UTF-8 through Qt, and words the refusal for text carrying the
 * replacement character.
 */
#include "communicator/CommText.h"

namespace CommText {
QByteArray ToUtf8(const QString& text) { return text.toUtf8(); }

QString FromUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

QString FromUtf8(const char* bytes, qsizetype count) { return QString::fromUtf8(bytes, count); }

QString ReplacedRefusal(const QString& text, const QString& what)
{
    // One U+FFFD anywhere is enough; a mark the user typed looks the same here and is refused too.
    if (!text.contains(QChar(QChar::ReplacementCharacter))) return QString();
    return QStringLiteral(
               "%1 was not sent: it holds the character \uFFFD, which stands for bytes the server "
               "sent that could not be read. Written back, it would replace them for good; remove it "
               "and try again.")
        .arg(what);
}

}  // namespace CommText
