#include "Main/dialogs/DatabaseListDialog.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/ErrorBox.h"
#include "xml/XmlElement.h"
#include <QLineEdit>
#include <QListWidget>

// clang-format off
const DatabaseListKind CDatabaseListDlg::kCachedFields = {
    "IDD_MAIN_CACHED_FIELDS", "cached_fields_dialog",
    u"ReadCacheTableList", u"CreateCacheTable", u"DeleteCacheTable",
    "cached_fields_remove_confirm", "cached_fields_remove_caption",
    "cached_fields_list_error", "cached_fields_remove_error",
    "database_field_create_error", "database_field_name_missing"};
const DatabaseListKind CDatabaseListDlg::kTagsTables = {
    "IDD_MAIN_TAGS_TABLE", "taglinks_dialog",
    u"ReadTagsTableList", u"CreateTagsTable", u"DeleteTagsTable",
    "taglinks_remove_confirm", "taglinks_remove_caption",
    "taglinks_list_error", "taglinks_remove_error",
    "database_field_create_error", "database_field_name_missing"};
// clang-format on

XDialogTemplate CDatabaseListDlg::Description(const DatabaseListKind& kind)
{
    XDialogTemplate d =
        XT::Dialog(QString::fromLatin1(kind.resource), QString::fromLatin1(kind.caption), 193, 98, XT::kCentered);
    // clang-format off
    d.controls = {
        XT::EditText(kNameId, 7, 8, 120, 12, ES_AUTOHSCROLL),
        XT::ListBox(kListId, 7, 28, 120, 63, WS_VSCROLL | LBS_NOINTEGRALHEIGHT),
        XT::PushButton(QStringLiteral("grid_list_template_add"), kAddId, 136, 7, 50, 14),
        XT::PushButton(QStringLiteral("grid_list_template_delete"), kRemoveId, 136, 28, 50, 14),
        XT::PushButton(QStringLiteral("close"), IDCANCEL, 136, 77, 50, 14),
    };
    // clang-format on
    return d;
}

CDatabaseListDlg::CDatabaseListDlg(const DatabaseListKind& which, QWidget* parent)
    : XDialog(Description(which), parent), kind(which)
{}

QLineEdit* CDatabaseListDlg::NameEdit() const { return Item<QLineEdit>(kNameId); }
QListWidget* CDatabaseListDlg::EntryList() const { return Item<QListWidget>(kListId); }

void CDatabaseListDlg::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, kAddId, m_add);
    DDX_Control(dx, kRemoveId, m_remove);
    DDX_Control(dx, IDCANCEL, m_close);
}

bool CDatabaseListDlg::OnInitDialog()
{
    XDialog::OnInitDialog();
    Refill(QString());
    return true;
}

bool CDatabaseListDlg::OnCommand(int id, int code, QWidget* control)
{
    if (code == BN_CLICKED && id == kAddId) {
        OnAdd();
        return true;
    }
    if (code == BN_CLICKED && id == kRemoveId) {
        OnRemove();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

void CDatabaseListDlg::Refill(const QString& selection)
{
    Main::DialogRequest read(sessionHandle, QString::fromUtf16(kind.listCommand), QString::fromLatin1(kind.listError),
                             Main::SuccessOne);
    const Main::DialogReply reply = read.Run(this);
    if (!reply.ok) return;

    QListWidget* list = EntryList();
    if (!list) return;
    const XmlElement root(reply.text);
    list->clear();
    entryNames.clear();
    int selected = -1;
    for (int i = 0; i < root.ChildCount(); ++i) {
        const QString text = root.children[i].ChildText(u"name");
        list->insertItem(i, text);
        entryNames << text;
        if (text == selection) selected = i;  // a later equal name wins
    }
    if (selected < 0 && list->count() > 0) selected = 0;
    list->setCurrentRow(selected);
}

void CDatabaseListDlg::OnAdd()
{
    QLineEdit* edit = NameEdit();
    const QString name = edit ? edit->text() : QString();
    if (name.isEmpty()) {
        ModalSeam::MessageBox(this, Translate(QString::fromLatin1(kind.nameMissing)), windowTitle(), MB_OK);
        return;
    }
    XmlElement request;
    request.SetName(QStringLiteral("root"));
    request.Add(QStringLiteral("name"), name);
    Main::DialogRequest create(sessionHandle, QString::fromUtf16(kind.createCommand),
                               QString::fromLatin1(kind.createError), Main::SuccessOne);
    create.text = request.ToString();
    if (!create.Run(this).ok) return;  // the typed name stays for another try
    edit->clear();
    Refill(name);
}

void CDatabaseListDlg::OnRemove()
{
    QListWidget* list = EntryList();
    const int row = list ? list->currentRow() : -1;
    if (row < 0 || row >= entryNames.size() || !list->item(row)->isSelected()) return;
    const QString name = entryNames[row];
    const QString question = Translate(QString::fromLatin1(kind.confirmText)).trimmed() + u' ' + name;
    if (ModalSeam::MessageBox(this, question, Translate(QString::fromLatin1(kind.confirmCaption)),
                              MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    Main::DialogRequest remove(sessionHandle, QString::fromUtf16(kind.deleteCommand),
                               QString::fromLatin1(kind.removeError), Main::SuccessOne);
    remove.text = name;
    if (remove.Run(this).ok) Refill(QString());
}
