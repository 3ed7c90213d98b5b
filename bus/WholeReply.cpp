#include "bus/WholeReply.h"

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
