#include "communicator/CommText.h"

namespace CommText {
QByteArray ToUtf8(const QString& text) { return text.toUtf8(); }

QString FromUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

QString FromUtf8(const char* bytes, qsizetype count) { return QString::fromUtf8(bytes, count); }

}  // namespace CommText
