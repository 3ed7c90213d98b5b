#pragma once
// Texts the grid shows itself, translated for this module by "System".
#include <QString>

namespace Grid {
// The key's text for the module this code is linked into; the key itself
// when "System" is not on the bus or has no text for it.
QString Translate(const QString& key);
}  // namespace Grid
