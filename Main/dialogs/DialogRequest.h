#pragma once
// How a dialog talks to the server and to its connection window: one session
// command carrying a string, read back as {status, value2, text}, with the
// failure shown in the error box; and the window's choice lists.
#include "Main/model/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include <QString>
#include <functional>

class QWidget;

namespace Main {

struct DialogReply {
    bool ok = false;
    int status = 0;  // the reply's value: the server's status (or a new id)
    int value2 = 0;  // the reply's second value (a lock id, …)
    QString text;    // the reply text on success, the server's text on failure
};

// Which reply values count as success.
using SuccessRule = std::function<bool(int status)>;
// Most dialogs: 1, or -4 (success with data).
bool SuccessOneOrData(int status);
// The rules, user and group dialogs: any value but 0.
bool SuccessNonZero(int status);
// The commands that answer 1 and nothing else on success.
bool SuccessOne(int status);

struct DialogRequest {
    DialogRequest() = default;
    // The usual set-up: a session's command, the error box's key and the rule.
    DialogRequest(BusHandle to, QString what, QString failureKey = QString(), SuccessRule rule = SuccessOneOrData);

    BusHandle session = 0;
    QString command;  // a session command such as "ReadUser"
    int value = 0;
    int value2 = 0;
    std::intptr_t context = 0;
    QString text;      // the string the payload points at, in
    QString errorKey;  // the error box's message key on failure ("error_user_get")
    SuccessRule success = SuccessOneOrData;

    // Sends the command and reads the reply. On failure the error box shows
    // the translated errorKey above the server's text (parent: the dialog);
    // without an errorKey nothing is shown. A session that is gone, or a
    // command nobody answers, is a failure with status 0.
    DialogReply Run(QWidget* parent) const;
};

// A template script run in the session ("ExecuteScript"), nothing shown:
// status and value2 are the answer's values (0 when nobody answers), text
// the reply (the server's message on failure); ok when the session answered
// with a successful status in value2.
DialogReply RunScript(BusHandle session, const QString& script);

// One of the connection window's choice lists ("GetContentTemplates",
// "GetDesignTemplates", "GetCodepages", "GetRolemaps", "GetPublishPoints",
// "GetStatuses") asked of the window with that handle; empty when it does
// not answer.
IdNameList FrameList(BusHandle frame, const char16_t* command);

}  // namespace Main
