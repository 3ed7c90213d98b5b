#include "bus/PageRows.h"
#include <algorithm>

namespace {

// What the cut reads of a text or of UTF-8 bytes: ASCII characters, and
// white space after a name.
char16_t CharAt(const QString& text, qsizetype i) { return text[i].unicode(); }
char16_t CharAt(const QByteArray& bytes, qsizetype i) { return uchar(bytes[i]); }

qsizetype Find(const QString& text, char16_t ch, qsizetype from) { return text.indexOf(QChar(ch), from); }
qsizetype Find(const QByteArray& bytes, char16_t ch, qsizetype from) { return bytes.indexOf(char(ch), from); }
qsizetype Find(const QString& text, const char* what, qsizetype from)
{
    return text.indexOf(QLatin1StringView(what), from);
}
qsizetype Find(const QByteArray& bytes, const char* what, qsizetype from) { return bytes.indexOf(what, from); }

bool SpaceAt(const QString& text, qsizetype i) { return text[i].isSpace(); }
bool SpaceAt(const QByteArray& bytes, qsizetype i)
{
    // The character starting there, of at most three bytes (the longest
    // white space).
    const QString c = QString::fromUtf8(bytes.constData() + i, std::min<qsizetype>(3, bytes.size() - i));
    return !c.isEmpty() && c.front().isSpace();
}

template <class Text>
bool At(const Text& text, qsizetype pos, const char* what)
{
    for (qsizetype k = 0; what[k]; ++k)
        if (pos + k >= text.size() || CharAt(text, pos + k) != char16_t(uchar(what[k]))) return false;
    return true;
}

// The end (past '>') of the markup starting at pos ('<'); -1 when cut short.
// Quoted attribute values may hold '>'.
template <class Text>
qsizetype MarkupEnd(const Text& text, qsizetype pos)
{
    const qsizetype n = text.size();
    if (At(text, pos, "<!--")) {
        const qsizetype end = Find(text, "-->", pos + 4);
        return end < 0 ? -1 : end + 3;
    }
    if (At(text, pos, "<![CDATA[")) {
        const qsizetype end = Find(text, "]]>", pos + 9);
        return end < 0 ? -1 : end + 3;
    }
    char16_t quote = 0;
    for (qsizetype i = pos + 1; i < n; ++i) {
        const char16_t c = CharAt(text, i);
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return -1;
}

template <class Text>
bool IsNameEnd(const Text& text, qsizetype i)
{
    if (i >= text.size()) return false;
    const char16_t c = CharAt(text, i);
    return c == u'/' || c == u'>' || SpaceAt(text, i);
}

template <class Text>
qsizetype Cap(Text& text, qsizetype maxRows, Bus::RowsIn in)
{
    const qsizetype n = text.size();
    int depth = 0;           // elements open before pos
    int dataLevel = -1;      // depth inside the rows' element; -1 until it opened
    qsizetype rows = 0;      // rows of "data" ended so far
    qsizetype cutFrom = -1;  // past the last row kept
    qsizetype pos = 0;
    while ((pos = Find(text, u'<', pos)) >= 0) {
        const qsizetype end = MarkupEnd(text, pos);
        if (end < 0) return 0;
        const char16_t next = pos + 1 < n ? CharAt(text, pos + 1) : 0;
        if (next == u'!' || next == u'?') {
            pos = end;
            continue;
        }
        if (next == u'/') {
            --depth;
            if (dataLevel >= 0 && depth == dataLevel) {
                if (++rows == maxRows) cutFrom = end;
            } else if (dataLevel >= 0 && depth < dataLevel) {
                // The end of the rows' element: the rows past the bound go.
                if (cutFrom < 0 || rows <= maxRows) return 0;
                text.remove(cutFrom, pos - cutFrom);
                return rows - std::max<qsizetype>(maxRows, 0);
            }
            pos = end;
            continue;
        }
        const bool empty = CharAt(text, end - 2) == u'/';
        const bool opensRows = in == Bus::RowsIn::ReplyElement
                                   ? depth == 0
                                   : depth == 1 && At(text, pos, "<data") && IsNameEnd(text, pos + 5);
        if (dataLevel < 0 && opensRows) {
            if (empty) return 0;
            dataLevel = depth + 1;
            if (maxRows <= 0) cutFrom = end;
        } else if (empty && dataLevel >= 0 && depth == dataLevel) {
            if (++rows == maxRows) cutFrom = end;
        }
        if (!empty) ++depth;
        pos = end;
    }
    return 0;
}

}  // namespace

qsizetype Bus::CapReplyRows(QString& text, qsizetype maxRows, RowsIn in) { return Cap(text, maxRows, in); }

qsizetype Bus::CapReplyRows(QByteArray& utf8, qsizetype maxRows, RowsIn in) { return Cap(utf8, maxRows, in); }
