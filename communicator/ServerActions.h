#pragma once
// The server actions a session's sub-handle answers: each command turned into
// the request text of one server action, run through one of the session's
// action helpers, and its reply copied into the caller's record and strings.
#include "communicator/CommSession.h"
#include "bus/DataStruct.h"
#include <QStringList>
#include <memory>

class CCommApp;

namespace ServerActions {

// The command names this table answers.
QStringList Commands();
bool Has(const QString& command);

// Runs the command named in `in` on the session (the dispatcher's entry).
int Run(CCommApp& app, BusHandle handle, const std::shared_ptr<CommSession>& session, const DataStruct& in, void* out);

// The script that lists the documents under a settings path as
// <root><element><id/><name/></element>...</root>.
QString SettingsListScript(const QString& path);

// Runs a server template script the way "ExecuteScript" does: one request,
// no login and no repeat. reply gets the reply text on status 1 or -4, else
// the server's message (the reply text when that is empty).
int RunScript(CommSession& session, const QString& script, QString& reply);

}  // namespace ServerActions
