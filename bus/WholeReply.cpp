#include "bus/WholeReply.h"
#include <QString>

bool Bus::IsWholeElement(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u"<?")) {
        const qsizetype end = text.indexOf(u"?>");
        if (end < 0) return false;
        text = text.sliced(end + 2).trimmed();
    }
    if (text.size() < 3 || text.front() != u'<') return false;
    qsizetype nameEnd = 1;
    while (nameEnd < text.size() && !text[nameEnd].isSpace() && text[nameEnd] != u'>' && text[nameEnd] != u'/')
        ++nameEnd;
    const QStringView name = text.sliced(1, nameEnd - 1);
    if (name.isEmpty() || name.front() == u'!' || name.front() == u'/') return false;
    const qsizetype firstClose = text.indexOf(u'>');
    if (firstClose == text.size() - 1 && text[firstClose - 1] == u'/') return true;
    if (!text.endsWith(u'>')) return false;
    const qsizetype lastOpen = text.lastIndexOf(u"</");
    return lastOpen > firstClose && text.sliced(lastOpen + 2, text.size() - lastOpen - 3).trimmed() == name;
}

bool Bus::IsWholeElement(QByteArrayView utf8)
{
    // The check reads the first '>' past an optional declaration and the
    // last "</" with what follows: the bytes between are not made into
    // text. Markup is ASCII, and no byte of a character of several bytes is.
    const qsizetype first = utf8.indexOf('<');
    if (first < 0) return false;
    qsizetype from = first + 1;
    if (utf8.sliced(first).startsWith("<?")) {
        const qsizetype declarationEnd = utf8.indexOf("?>", first);
        if (declarationEnd < 0) return false;
        from = declarationEnd + 2;
    }
    const qsizetype headEnd = utf8.indexOf('>', from);
    if (headEnd < 0) return false;
    const qsizetype tailBegin = utf8.lastIndexOf("</");
    if (tailBegin > headEnd)
        return IsWholeElement(
            QString(QString::fromUtf8(utf8.first(headEnd + 1)) + QString::fromUtf8(utf8.sliced(tailBegin))));
    // No end tag after the first tag: whole only as that tag self-closed,
    // white space after it (a long run of it is taken for something else).
    const QByteArrayView rest = utf8.sliced(headEnd + 1);
    if (rest.trimmed().isEmpty()) return IsWholeElement(QString::fromUtf8(utf8.first(headEnd + 1)));
    if (rest.size() > 64) return false;
    return IsWholeElement(QString::fromUtf8(utf8.first(headEnd + 1)) + QString::fromUtf8(rest));
}
