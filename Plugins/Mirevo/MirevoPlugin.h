#pragma once
// Mirevo: a folder shown as an HTML page that a server script builds. The
// folder's "view" settings hold the script ("data"/"code"); Main asks for a
// panel inside its plug-in view ("CreateView"), then for the folder
// ("ShowData"): the script, prefixed with the folder's id, runs in the
// connection's session and its answer becomes the panel's page. One panel per
// process: a new panel replaces the one before, whichever window showed it.
#include "bus/PluginApi.h"
#include "xml/XmlElement.h"
#include <QString>
#include <functional>
#include <optional>

class CMirevoHTML;

namespace Mirevo {

// The one entry behind ExecutePluginCommand: 1 when the command is known and
// answered, 0 otherwise ("ShowData" without a panel too).
int HandleCommand(const PluginDataStruct* request, PluginDataStruct* answer);

// "TranslateMessage": the key is claimed (Ctrl+F) when "type" is exactly
// "keyboard", "key" reads as 70 and Ctrl is held now.
bool IsFindShortcut(const QString& text);

// How the Ctrl key's state is read; tests replace it. An empty function puts
// the real reading back. Returns the reader before.
using CtrlStateReader = std::function<bool()>;
CtrlStateReader SetCtrlStateReader(CtrlStateReader reader);

// The script "ShowData" runs for a request: the folder's id and folder id as
// the integers their leading digits give (a missing folder id stays empty),
// then the folder's code as it is. None when the id reads as 0.
std::optional<QString> PanelScript(const XmlElement& request);

// The panel while it has a window; null before "CreateView" and once closed.
CMirevoHTML* Panel();

}  // namespace Mirevo
