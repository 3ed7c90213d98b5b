#include "Main/model/PrintRules.h"

QString Main::PrintScript(int id)
{
    return QStringLiteral(
               "<set plugin:_id=%1><set script=<['settings.scripts.request_print']._dtpl>><var[script].eval>")
        .arg(id);
}

bool Main::PrintAllowed(bool listFocused, int serverVersion) { return listFocused && serverVersion > 665; }
