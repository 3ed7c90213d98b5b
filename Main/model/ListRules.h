#pragma once
// A document list's small rules: which texts may name a field, the colours
// a template gives and the quick search's condition.
#include <QString>
#include <cstdint>

namespace Main {
// A text that may name an XML element (and so a field of a write): a letter
// or "_" first, then letters, digits, "_", "-" and ".".
bool IsXmlName(const QString& name);
// "#rrggbb" as a COLORREF (red in the low byte); a digit that is none counts 0.
std::int32_t GridColour(const QString& text);
// The where-expression of a quick search: the text matched against the id,
// the content and the name. The text travels inside a single-quoted string
// of a condition that the server reads from a double-quoted attribute, so a
// backslash is doubled for both levels, a double quote gets one backslash
// and an apostrophe two. Empty text: empty expression.
QString SearchWhere(const QString& text);
}  // namespace Main
