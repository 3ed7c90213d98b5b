#pragma once
// Numbers in content templates: always with "." as the decimal separator,
// whatever the user's locale, so a template reads the same everywhere.
#include <QString>

namespace TemplateNumbers {
// The decimal prefix of the text (leading blanks and a sign allowed); 0
// when it has no digits.
int ReadInt(const QString& text);
// The decimal prefix with "." as separator (an exponent allowed); 0.0 when
// it has no digits. "12,5" gives 12.
double ReadDecimal(const QString& text);
// "%lf": six decimals, with ".".
QString WriteDecimal(double value);
}  // namespace TemplateNumbers
