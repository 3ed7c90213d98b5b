/*
 * Moves a user's login, name, password and groups between a dialog's controls and an XML record,
 * and carries that record to and from the server. The functions keep no state: the dialog holds
 * the entries, and the caller owns the record. The group list must be filled before a record is
 * shown, because showing only selects among the items present. Saving checks the entries first and
 * then collects them, while collecting alone skips the check.
 */
#include "Main/admin/UserFields.h"
#include "Main/ErrorBox.h"
#include "Main/model/ScriptReplies.h"
#include "xcontrols/ModalSeam.h"
#include <QLineEdit>
#include <QListWidget>

using namespace Main;

// Each edit stands one step below the last: with top 8 and step 16 the edits are at 8, 24, 40 and
// 56 and their labels at 10, 26, 42 and 58. The group list is not included; the dialog's own
// template has to supply it under kGroupsId.
QList<XControlTemplate> Main::UserFieldControls(const UserFieldsPlace& place)
{
    struct Field {
        const char* labelKey;
        int id;
        std::uint32_t style;
    };
    // clang-format off
    const Field fields[] = {
        {"user_login",          UserFieldIds::kLoginId,    ES_AUTOHSCROLL | WS_TABSTOP},
        {"user_realname",       UserFieldIds::kNameId,     ES_AUTOHSCROLL | WS_TABSTOP},
        {"user_main_password",  UserFieldIds::kPasswordId, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
        {"user_password_retry", UserFieldIds::kRepeatId,   ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
    };
    // clang-format on
    QList<XControlTemplate> controls;
    int y = place.top;
    for (const Field& f : fields) {
        controls << XT::LText(QString::fromLatin1(f.labelKey), -1, place.labelX, y + 2, place.labelWidth, 8)
                 << XT::EditText(f.id, place.editX, y, place.editWidth, 12, f.style);
        y += place.step;
    }
    return controls;
}

void Main::SetRecordField(XmlElement& record, const QString& name, const QString& text)
{
    // Removing first lets a field be set repeatedly without leaving duplicates. The field moves to
    // the end of the record, so the order of the calls decides the order in the written text.
    record.RemoveChildren(name);
    record.Add(name, text);
}

void Main::RefuseEntry(XDialog* dialog, const char* key, int focusId)
{
    ModalSeam::MessageBox(dialog, dialog->Translate(QString::fromLatin1(key)), dialog->window()->windowTitle(), MB_OK);
    // The focus is set after the message box has closed, when the dialog is active again.
    if (QWidget* w = dialog->GetDlgItem(focusId)) w->setFocus();
}

void Main::FillGroupList(XDialog* dialog, const IdNameList& groups)
{
    auto* list = dialog->Item<QListWidget>(UserFieldIds::kGroupsId);
    if (!list) return;
    list->clear();
    for (const IdNamePair& g : groups) {
        auto* item = new QListWidgetItem(g.name);
        item->setData(Qt::UserRole, g.id);
        list->addItem(item);
    }
}

void Main::ShowUserFields(XDialog* dialog, const XmlElement& record)
{
    dialog->SetDlgItemText(UserFieldIds::kLoginId, record.ChildText("_login"));
    dialog->SetDlgItemText(UserFieldIds::kNameId, record.ChildText("_name"));
    if (auto* list = dialog->Item<QListWidget>(UserFieldIds::kGroupsId)) {
        const GroupList member = ReadGroupList(record.ChildText("_groups"));
        for (int i = 0; i < list->count(); ++i) {
            const int id = list->item(i)->data(Qt::UserRole).toInt();
            // Every item is set either way, so the selection of a previously shown record does not
            // linger.
            list->item(i)->setSelected(std::find(member.begin(), member.end(), id) != member.end());
        }
    }
}

// The record is changed only once all entries have passed. The repeated password serves the
// comparison alone and is never written; when the two differ, the focus goes to the first of them.
bool Main::SaveUserFields(XDialog* dialog, XmlElement& record, bool newRecord, const UserEntryMessages& messages)
{
    const QString login = dialog->GetDlgItemText(UserFieldIds::kLoginId);
    const QString password = dialog->GetDlgItemText(UserFieldIds::kPasswordId);
    switch (CheckUserEntry(login, password, dialog->GetDlgItemText(UserFieldIds::kRepeatId), newRecord)) {
    case UserEntryFault::None: break;
    case UserEntryFault::NoLogin: RefuseEntry(dialog, messages.noLogin, UserFieldIds::kLoginId); return false;
    case UserEntryFault::PasswordsDiffer:
        RefuseEntry(dialog, messages.passwordsDiffer, UserFieldIds::kPasswordId);
        return false;
    case UserEntryFault::NoPassword: RefuseEntry(dialog, messages.noPassword, UserFieldIds::kPasswordId); return false;
    }
    TakeUserFields(dialog, record);
    return true;
}

// Login, name and groups are set even when empty, so clearing every group sends an empty
// membership and not a missing field. Only the password may be absent, which tells the caller that
// none was typed.
void Main::TakeUserFields(const XDialog* dialog, XmlElement& record)
{
    const QString password = dialog->GetDlgItemText(UserFieldIds::kPasswordId);
    SetRecordField(record, QStringLiteral("_login"), dialog->GetDlgItemText(UserFieldIds::kLoginId));
    SetRecordField(record, QStringLiteral("_name"), dialog->GetDlgItemText(UserFieldIds::kNameId));
    // Both empty: the stored password stays as it is.
    if (!password.isEmpty()) SetRecordField(record, QStringLiteral("_password"), password);
    GroupList member;
    if (auto* list = dialog->Item<QListWidget>(UserFieldIds::kGroupsId))
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) member.push_back(list->item(i)->data(Qt::UserRole).toInt());
    SetRecordField(record, QStringLiteral("_groups"), WriteGroupList(member));
}

void Main::ClearPasswordFields(XDialog* dialog)
{
    for (int id : {UserFieldIds::kPasswordId, UserFieldIds::kRepeatId})
        if (auto* e = dialog->Item<QLineEdit>(id)) e->clear();
}

// The caller's record is replaced only on success, and keeps its content when false is returned.
bool Main::ReadUserRecord(XDialog* dialog, BusHandle session, int id, XmlElement& record, const QString& errorKey)
{
    DialogRequest read;
    read.session = session;
    read.command = QStringLiteral("ReadUser");
    read.value = id;
    read.errorKey = errorKey;
    DialogReply reply = read.Run(dialog);
    // A record cut short is no record: nothing is shown of it, nor written
    // back from it.
    if (reply.ok && !Main::IsWholeReply(reply.text)) {
        // A cut reply is treated as a failed read. The request saw a success and showed no box, so
        // the one for errorKey is raised here; without a key the message below serves both cases.
        reply.ok = false;
        if (!errorKey.isEmpty()) Main::ShowErrorBox(dialog, errorKey, QString());
    }
    if (!reply.ok) {
        if (errorKey.isEmpty())
            ModalSeam::MessageBox(dialog, QStringLiteral("Error executing script: ReadUser"), dialog->windowTitle(),
                                  MB_OK);
        return false;
    }
    record = XmlElement(reply.text);
    return true;
}

// The reply's status means different things: after a create, 57 is the new record's id, while
// after a write only 1 is success and 57 would be a failure.
DialogReply Main::WriteUserRecord(XDialog* dialog, BusHandle session, const XmlElement& record, bool create, int id,
                                  bool group)
{
    DialogRequest write;
    write.session = session;
    write.text = record.ToString();
    if (create) {
        write.command = QStringLiteral("CreateUser");
        write.value = group ? 1 : 0;
        write.success = [](int status) { return status >= 1; };
    } else {
        write.command = QStringLiteral("WriteUser");
        write.value = id;
        write.success = [](int status) { return status == 1; };
    }
    DialogReply reply = write.Run(dialog);
    write.text.clear();
    // Only the text is dropped. The status stays, since the caller takes a new record's id from
    // it.
    reply.text.clear();
    return reply;
}
