#pragma once
// The item lines of the drop-down and list fields: the text the server
// makes of a field's item script, one item per line as "value:text". A line
// splits at its first colon (the text keeps any later one); a line without a
// colon is both value and text. Both parts lose carriage returns, line feeds
// and spaces at their ends, and the text every carriage return left inside.
// A line without a colon that is blank is no item; a line with one always is,
// even ":" alone (empty value, empty text).
#include <QString>
#include <vector>

namespace ItemLines {
struct Item {
    QString value;
    QString text;
};

std::vector<Item> Parse(const QString& lines);
// The text without carriage returns, line feeds and spaces at either end.
QString Trim(const QString& text);
}  // namespace ItemLines
