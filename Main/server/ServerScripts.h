#pragma once
// Sending server template scripts in a connection window's session (the
// field-list scripts and the reading of replies: Main/model/ScriptReplies.h).
#include "bus/DataStruct.h"
#include "Main/model/ScriptReplies.h"
#include <QString>
#include <optional>

class QWidget;

// What an operation needs of the connection window it works for: the
// session's handle (a sub-handle of "Communicator"), the server version read
// at login, and the window that parents the error boxes. The window fills it
// after its login and updates it when the session closes (handle 0).
struct ServerSession {
    BusHandle handle = 0;
    int serverVersion = 0;
    QWidget* parent = nullptr;
};

namespace Main {
// Runs script in the session ("ExecuteScript") and returns the reply text.
// When the server does not answer with status 1 the error box
// "error_execute_script" shows the server's message, and the result is
// empty. Scripts are sent once: after an expired key the session logs in
// again, but does not send the script twice.
QString ExecuteServerScript(const ServerSession& session, const QString& script);
// The same for a caller that must know whether the server took the script:
// the reply text, or nothing when it refused (the box shown).
std::optional<QString> TryServerScript(const ServerSession& session, const QString& script);
// A script that only reads, for a caller that writes what it reads: run once
// more when the key had expired (the session has logged in again since),
// and the reply only when it came whole — else nothing, the server's words
// (empty when none came) in why, and no box: the caller stops its work and
// says why with what it did not do.
std::optional<QString> ReadServerScript(BusHandle session, const QString& script, QString& why);
// A request with a text to the session: the text goes out as the payload and
// holds the session's answer afterwards. The reply's value and value2 are 0
// when nobody answers, which is no success.
DataStruct SessionRequest(BusHandle session, const char16_t* name, int value, int value2, QString& text,
                          int context = 0);
// The same request going out only under the session's login number logins
// ("RunUnderLogin"; "GetLoginCount" counts them): a write under an edit lock
// taken with that login's key. After another login it is not sent, and a key
// found expired is not repeated under the new one; both answer -3. A session
// that knows no bound requests takes it as it is.
DataStruct SessionRequestUnderLogin(BusHandle session, int logins, const char16_t* name, int value, int value2,
                                    QString& text, int context = 0);
}  // namespace Main
