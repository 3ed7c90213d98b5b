/*
 * Cuts text into comma-separated pieces, or into items of a value and a text, one to a line.
 */
#include "Vellamor/controls/ItemLines.h"

namespace ItemLines {
namespace {
bool Trimmed(QChar c) { return c == u'\r' || c == u'\n' || c == u' '; }
}  // namespace

QString Trim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && Trimmed(text.at(first))) ++first;
    while (last > first && Trimmed(text.at(last - 1))) --last;
    return text.mid(first, last - first);
}

QStringList Pieces(const QString& text)
{
    QStringList pieces;
    qsizetype from = 0;
    // A trailing comma adds no piece, but an empty middle one stays: "a,,b," gives "a", "" and
    // "b".
    while (from < text.size()) {
        qsizetype comma = text.indexOf(u',', from);
        if (comma < 0) comma = text.size();
        pieces << Trim(text.mid(from, comma - from));
        from = comma + 1;
    }
    return pieces;
}

std::vector<Item> Parse(const QString& lines)
{
    std::vector<Item> items;
    qsizetype from = 0;
    while (from < lines.size()) {
        qsizetype end = lines.indexOf(u'\n', from);
        if (end < 0) end = lines.size();
        const QString line = lines.mid(from, end - from);
        from = end + 1;
        const qsizetype colon = line.indexOf(u':');
        // Without a colon the line is both value and text, and a blank one is dropped; a line with
        // a colon is kept even if both sides are empty.
        if (colon < 0) {
            const QString value = Trim(line);
            if (value.isEmpty()) continue;
            QString text = value;
            text.remove(u'\r');
            items.push_back({value, text});
            continue;
        }
        // Only the first colon splits: "1: a:b" gives value "1" and text "a:b".
        QString text = Trim(line.mid(colon + 1));
        text.remove(u'\r');
        items.push_back({Trim(line.left(colon)), text});
    }
    return items;
}
}  // namespace ItemLines
