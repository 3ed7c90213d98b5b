#pragma once
// What the editor asks of "System": its texts, translated in the editor's
// own context, and the help page that fits what the user is doing.
#include <QString>

namespace Vellamor {
// The key's text; the key itself when "System" has none or is not there.
QString GetTranslation(const QString& key);
// "HelpSetPage" with a page under "/doc/users/".
void SetHelpPage(const QString& page);
}  // namespace Vellamor
