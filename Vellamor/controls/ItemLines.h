#pragma once
// The item lines of the drop-down and list fields: the text the server
// makes of a field's item script, one item per line as "value:text". A line
// splits at its first colon (the text keeps any later one); a line without a
// colon is both value and text. Both parts lose carriage returns, line feeds
// and spaces at their ends, and the text every carriage return left inside.
// A line without a colon that is blank is no item; a line with one always is,
// even ":" alone (empty value, empty text).
#include <QString>
#include <QStringList>
#include <vector>

namespace ItemLines {
struct Item {
    QString value;
    QString text;
};

std::vector<Item> Parse(const QString& lines);
// The text without carriage returns, line feeds and spaces at either end.
QString Trim(const QString& text);
// The trimmed pieces of a comma list (a list field's value, linked documents'
// ids): each piece up to a ","; an empty piece between two commas counts,
// while no text after the last comma ends the list (a trailing "," adds none).
QStringList Pieces(const QString& text);
}  // namespace ItemLines
