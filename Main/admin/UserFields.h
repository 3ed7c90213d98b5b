#pragma once
// What the user page of the user sheet and the user dialog of older servers
// share: the user's own fields (login, name, a password typed twice, the
// groups), and the "ReadUser", "CreateUser" and "WriteUser" requests both
// sheets make. Each dialog keeps its own layout and its own message keys.
#include "Main/model/admin/AdminRecords.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/model/server/ServerRecords.h"
#include "xcontrols/XDialog.h"
#include "xml/XmlElement.h"

// The user fields' ids, the same in both dialogs.
struct UserFieldIds {
    static constexpr int kLoginId = 1021, kNameId = 1022, kPasswordId = 1023, kRepeatId = 1024, kGroupsId = 1000;
};

namespace Main {

// Where the four labelled edits stand, in dialog units: the first edit's top
// and the step to the next; each label sits two units below its edit's top.
struct UserFieldsPlace {
    int labelX, labelWidth, editX, editWidth, top, step;
};
// Login, name, password and its repetition: a label and an edit each.
QList<XControlTemplate> UserFieldControls(const UserFieldsPlace& place);

// The message keys a dialog shows for each fault of the entries.
struct UserEntryMessages {
    const char* noLogin;
    const char* passwordsDiffer;
    const char* noPassword;
};

// Replaces the record's child of that name with one holding text.
void SetRecordField(XmlElement& record, const QString& name, const QString& text);
// A refused entry: the translated message under the window's caption, then
// the focus to the field at fault.
void RefuseEntry(XDialog* dialog, const char* key, int focusId);

// The server's groups in the server's order (not sorted), each item holding its id.
void FillGroupList(XDialog* dialog, const IdNameList& groups);
// Login, name and the selected groups from the record; the password edits
// are left as they are (the server never sends a password).
void ShowUserFields(XDialog* dialog, const XmlElement& record);
// Checks the typed entries (CheckUserEntry); a fault is refused with its
// message and gives false. Otherwise adds "_login", "_name", "_password"
// (only when one was typed) and "_groups".
bool SaveUserFields(XDialog* dialog, XmlElement& record, bool newRecord, const UserEntryMessages& messages);
// The same fields as they stand, unchecked: what the dialog would write.
void TakeUserFields(const XDialog* dialog, XmlElement& record);
void ClearPasswordFields(XDialog* dialog);

// "ReadUser" of the record: false when it could not be read, or came cut short, after the error
// box of errorKey or, without one, the message "Error executing script: ReadUser".
bool ReadUserRecord(XDialog* dialog, BusHandle session, int id, XmlElement& record, const QString& errorKey = {});
// "CreateUser" (value 1 for a group, success: a new id of 1 or more) or
// "WriteUser" of the record id (success: 1). The record's text, which carries
// a password, is dropped from the request and the reply once sent.
DialogReply WriteUserRecord(XDialog* dialog, BusHandle session, const XmlElement& record, bool create, int id,
                            bool group);

}  // namespace Main
