#include "Main/model/lists/ReplyRows.h"
#include <algorithm>

namespace Main {
namespace {

bool At(const QString& text, qsizetype pos, QStringView what)
{
    return QStringView(text).mid(pos, what.size()) == what;
}

// The end (past '>') of the markup starting at pos ('<'); -1 when cut short.
// Quoted attribute values may hold '>'.
qsizetype MarkupEnd(const QString& text, qsizetype pos)
{
    const qsizetype n = text.size();
    if (At(text, pos, u"<!--")) {
        const qsizetype end = text.indexOf(QStringLiteral("-->"), pos + 4);
        return end < 0 ? -1 : end + 3;
    }
    if (At(text, pos, u"<![CDATA[")) {
        const qsizetype end = text.indexOf(QStringLiteral("]]>"), pos + 9);
        return end < 0 ? -1 : end + 3;
    }
    QChar quote;
    for (qsizetype i = pos + 1; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return -1;
}

bool IsNameEnd(QChar c) { return c.isSpace() || c == u'/' || c == u'>'; }
}  // namespace

qsizetype CapReplyRows(QString& text, qsizetype maxRows)
{
    const qsizetype n = text.size();
    int depth = 0;           // elements open before pos
    int dataLevel = -1;      // depth inside "data"; -1 until it opened
    qsizetype rows = 0;      // rows of "data" ended so far
    qsizetype cutFrom = -1;  // past the last row kept
    qsizetype pos = 0;
    while ((pos = text.indexOf(u'<', pos)) >= 0) {
        const qsizetype end = MarkupEnd(text, pos);
        if (end < 0) return 0;
        const QChar next = pos + 1 < n ? text[pos + 1] : QChar();
        if (next == u'!' || next == u'?') {
            pos = end;
            continue;
        }
        if (next == u'/') {
            --depth;
            if (dataLevel >= 0 && depth == dataLevel) {
                if (++rows == maxRows) cutFrom = end;
            } else if (dataLevel >= 0 && depth < dataLevel) {
                // The end of "data": the rows past the page go.
                if (cutFrom < 0 || rows <= maxRows) return 0;
                text.remove(cutFrom, pos - cutFrom);
                return rows - std::max<qsizetype>(maxRows, 0);
            }
            pos = end;
            continue;
        }
        const bool empty = text[end - 2] == u'/';
        if (dataLevel < 0 && depth == 1 && At(text, pos, u"<data") &&
            IsNameEnd(pos + 5 < n ? text[pos + 5] : QChar())) {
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

}  // namespace Main
