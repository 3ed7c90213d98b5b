/*
 * Runs the dialog that lists a folder's grid templates, lets the user add, change or delete one,
 * and assigns the selected one to the folder. RunGridAssign sets the session and folder, and
 * opening the dialog fills the list from the session. Add, change and delete act on the selected
 * row and, on success, read the list again, with currentTemplate deciding which row is selected.
 * OK writes the template's id to the folder and closes the dialog only if that write succeeds.
 */
#include "Main/lists/GridAssign.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/lists/GridAssignDialog.h"
#include "Main/lists/GridHeaderDialog.h"
#include "Main/dialogs/SheetSave.h"
#include "xml/XmlElement.h"
#include <QListWidget>

namespace {

struct SessionReply {
    int value = 0;
    QString text;
};

// One session command whose reply value is an id (or a status below 1),
// with the text in the payload string.
SessionReply Call(BusHandle session, const char16_t* command, int value)
{
    SessionReply r;
    DataStruct ask = MakeCommand(command);
    ask.value = value;
    ask.payload = &r.text;
    // The reply starts as a copy of the request, so both point at r.text. Its value is cleared so
    // that the number sent cannot be mistaken for an answer.
    DataStruct reply = ask;
    reply.value = 0;
    if (!session || !Bus::Send(session, &ask, &reply)) {
        // A missing session or an unanswered send comes back as value 0 with empty text, dropping
        // whatever may have been written to it.
        r.text.clear();
        return r;
    }
    r.value = reply.value;
    return r;
}

// The list's reply value is the folder's template (0 for none) on success
// and the status on failure; a 0 that came with a message instead of a
// list is a transfer that failed.
bool ListFailed(const SessionReply& r)
{
    // Examples: -3 fails; 12 succeeds; 0 with text starting with "<" is a list for a folder
    // without a template; 0 with "timeout" is a failure; 0 with blank text is not.
    return r.value < 0 || (r.value == 0 && !r.text.trimmed().isEmpty() && !r.text.trimmed().startsWith(u'<'));
}

}  // namespace

XDialogTemplate CGridAssign::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_GRID_ASSIGN"), QStringLiteral("grid_list_template_select"),
                                   231, 114, XT::kCentered | WS_THICKFRAME);
    d.controls = {
        XT::GroupBox(QStringLiteral("grid_list_templates_available"), kGroup, 7, 7, 216, 78),
        XT::ListBox(kList, 15, 20, 140, 56, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
        XT::PushButton(QStringLiteral("grid_list_template_add"), kAdd, 163, 20, 50, 14),
        XT::PushButton(QStringLiteral("grid_list_template_change"), kChange, 163, 41, 50, 14),
        XT::PushButton(QStringLiteral("grid_list_template_delete"), kDelete, 163, 62, 50, 14),
    };
    d.controls << XT::OkCancel(113, 173, 92);
    return d;
}

CGridAssign::CGridAssign(QWidget* parent) : XDialog(Description(), parent)
{
    setObjectName(QStringLiteral("CGridAssign"));
}

QListWidget* CGridAssign::List() const { return Item<QListWidget>(kList); }

// The selected template's id, or 0 for none, which the callers take as nothing to do. A list can
// have a current item that is not selected, so both are checked.
int CGridAssign::SelectedId() const
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

bool CGridAssign::OnInitDialog()
{
    XDialog::OnInitDialog();
    // Needs session and folderId, which must therefore be set before the dialog is run.
    Fill();
    anchors = AnchorLayout();
    const std::pair<int, unsigned> anchored[] = {
        {kGroup, AnchorLayout::kStretch},
        {kList, AnchorLayout::kStretch},
        {kAdd, AnchorItem::FollowRight | AnchorItem::KeepTop},
        {kChange, AnchorItem::FollowRight | AnchorItem::KeepTop},
        {kDelete, AnchorItem::FollowRight | AnchorItem::KeepTop},
        {IDOK, AnchorLayout::kBottomRight},
        {IDCANCEL, AnchorLayout::kBottomRight},
    };
    // Added after the base class has initialised the dialog, since the controls are looked up by
    // id here.
    for (const auto& [id, flags] : anchored) anchors.Add(this, GetDlgItem(id), flags);
    return false;
}

void CGridAssign::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    anchors.Resize(this);
}

// Reads the templates anew and selects the row of currentTemplate. The list is cleared first, so
// after an error it stays empty.
void CGridAssign::Fill()
{
    QListWidget* list = List();
    list->clear();
    const SessionReply r = Call(session, u"ReadGridList", folderId);
    if (ListFailed(r)) {
        Main::ShowErrorBox(this, QStringLiteral("error_grid_template_list_get"), r.text);
        return;
    }
    // A template that is already known, from the caller or an earlier fill, wins over the folder's
    // own in the reply.
    if (currentTemplate == 0) currentTemplate = r.value;
    const XmlElement templates(r.text);
    int select = -1;
    for (const XmlElement& t : templates.children) {
        const int id = t.ChildText("id").trimmed().toInt();
        auto* item = new QListWidgetItem(t.ChildText("name"));
        // SelectedId reads the id back from this role.
        item->setData(Qt::UserRole, id);
        list->addItem(item);
        const int row = list->count() - 1;
        // Reached with 0 only if neither the caller nor the reply named a template. With ids 4, 7
        // and 9 and 7 marked as default, row 1 sets currentTemplate to 7 and select to 1; row 2
        // then matches neither branch. Had currentTemplate been 9 from the start, the default mark
        // would be ignored and row 2 selected.
        if (currentTemplate == 0 && !t.ChildText("default").isEmpty()) {
            currentTemplate = id;
            select = row;
        } else if (select < 0 && id == currentTemplate) {
            select = row;
        }
    }
    // Makes the row both current and selected, which is what SelectedId asks for.
    if (select >= 0) list->setCurrentRow(select, QItemSelectionModel::ClearAndSelect);
    list->setFocus();
}

void CGridAssign::AddTemplate()
{
    const int id = SelectedId();
    if (id == 0) return;
    // The command is sent with the selected template's id, so a row must be selected even for
    // adding.
    const SessionReply r = Call(session, u"CreateGrid", id);
    // The new template's id, or the status; a 0 with a message is a failed transfer.
    if (r.value < 0 || (r.value == 0 && !r.text.isEmpty())) {
        Main::ShowErrorBox(this, QStringLiteral("error_grid_template_create"), r.text);
        return;
    }
    // currentTemplate is unchanged, so the refilled list selects that template and not the new
    // one.
    Fill();
}

void CGridAssign::ChangeTemplate()
{
    const int id = SelectedId();
    if (id == 0) return;
    // Remembered so that a later fill selects the edited template again.
    currentTemplate = id;
    const QString name = List()->currentItem()->text();
    // Each pass builds a new editor, so nothing typed in the previous one carries over; only a
    // reload result repeats the loop.
    for (;;) {
        CGridHeaderDialog editor(this);
        editor.session = session;
        editor.gridId = id;
        editor.templateName = name;
        editor.page->serverVersion = serverVersion;
        const int result = editor.DoModal();
        // Reload from the conflict box: the editor opens anew over the
        // server's copy.
        if (result == Main::kReloadSheet) continue;
        // After any other result the list is left as it is, without another request.
        if (result == IDOK) Fill();
        return;
    }
}

void CGridAssign::DeleteTemplate()
{
    const int id = SelectedId();
    if (id == 0) return;
    if (ModalSeam::MessageBox(this, Translate(QStringLiteral("grid_list_template_delete_confirm")),
                              Translate(QStringLiteral("grid_list_template_delete_dlg")), MB_OKCANCEL) != IDOK)
        return;
    Main::DialogRequest remove;
    remove.session = session;
    remove.command = QStringLiteral("DeleteGrid");
    remove.value = id;
    remove.errorKey = QStringLiteral("error_grid_template_delete");
    // The list is read again only after a successful delete; otherwise the row stays.
    if (!remove.Run(this).ok) return;
    Fill();
}

bool CGridAssign::OnCommand(int id, int code, QWidget* control)
{
    if (code == BN_CLICKED) {
        switch (id) {
        case kAdd: AddTemplate(); return true;
        case kChange: ChangeTemplate(); return true;
        case kDelete: DeleteTemplate(); return true;
        default: break;
        }
    }
    // OK, Cancel and every notification other than a click on the three buttons go to the base
    // class.
    return XDialog::OnCommand(id, code, control);
}

void CGridAssign::OnOK()
{
    const int id = SelectedId();
    // Without a selected template OK does nothing and the dialog stays open.
    if (id == 0) return;
    XmlElement record;
    // The record holds this one field, and the write is addressed to the folder through value.
    record.SetInt(QStringLiteral("_grid_id"), id);
    Main::DialogRequest write;
    write.session = session;
    write.command = QStringLiteral("WriteDocument");
    write.value = folderId;
    write.value2 = 0;
    write.context = 1;  // no check
    write.text = record.ToString();
    write.errorKey = QStringLiteral("error_grid_template_assign");
    if (!write.Run(this).ok) return;  // the dialog stays open
    currentTemplate = id;
    EndDialog(IDOK);
}

namespace Main {

bool RunGridAssign(BusHandle session, int folderId, int currentTemplate, int serverVersion, QWidget* parent)
{
    // The fields are set before DoModal because the first fill reads them. A currentTemplate of 0
    // leaves the choice to the server's reply or the default mark.
    CGridAssign dialog(parent);
    dialog.session = session;
    dialog.folderId = folderId;
    dialog.currentTemplate = currentTemplate;
    dialog.serverVersion = serverVersion;
    // True only when a template was assigned. Templates added, changed or deleted before Cancel
    // are not rolled back, so false does not mean that nothing changed.
    return dialog.DoModal() == IDOK;
}

}  // namespace Main
