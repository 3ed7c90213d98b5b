#pragma once
// Printing a document through the server's print template: the script and
// when the command is offered.
#include <QString>

namespace Main {
// The script whose reply is the HTML that prints document id.
QString PrintScript(int id);
// Whether the print command is offered: the list focused on a server above 665.
bool PrintAllowed(bool listFocused, int serverVersion);
}  // namespace Main
