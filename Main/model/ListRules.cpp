#include "Main/model/ListRules.h"

bool Main::IsXmlName(const QString& name)
{
    if (name.isEmpty()) return false;
    const QChar first = name[0];
    if (!(first.isLetter() || first == u'_')) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')) return false;
    return true;
}

std::int32_t Main::GridColour(const QString& text)
{
    std::uint32_t v = 0;
    for (qsizetype i = 1; i < text.size() && i <= 6; ++i) {
        const char16_t c = text[i].unicode();
        const int digit = (c >= u'0' && c <= u'9')   ? c - u'0'
                          : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                          : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                     : 0;
        v = v * 16 + std::uint32_t(digit);
    }
    return std::int32_t((v & 0xFF) << 16 | (v & 0xFF00) | v >> 16);
}

QString Main::SearchWhere(const QString& text)
{
    if (text.isEmpty()) return {};
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\\\\\"));
    t.replace(u'"', QStringLiteral("\\\""));
    t.replace(u'\'', QStringLiteral("\\\\'"));
    return QStringLiteral("(_id='") + t + QStringLiteral("') || (_content like '") + t +
           QStringLiteral("') || (_name like '") + t + QStringLiteral("')");
}
