#pragma once
// Grid templates on the fake server: a folder's template list
// ("readGridList": "name", "id", "default" per template and the folder's
// current template as "id"), copies ("createGrid" with a template's id adds
// a copy beside it), "deleteGrid", the whole template text
// ("writeGridHeaderData": its "header" is what "readGridHeader" answers and
// its rows become the columns the folder's list shows) and the assignment
// of a template to a folder ("writeDocument" of "_grid_id"). Template writes
// under the session of a user without the grids right (8) are refused.
#include "testserver/FakeServer.h"
#include "testserver/ServerRulesLogs.h"
#include <map>

namespace TestServer {

// Replaces the grid template actions (and wraps "writeDocument", which must
// be there already).
void AddGridTemplateActions(std::map<QString, FakeServer::ActionHandler>& actions, SessionLogin loginOf);

}  // namespace TestServer
