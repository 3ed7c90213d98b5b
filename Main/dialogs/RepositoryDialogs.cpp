// The repository's two dialogs: store documents as a new revision, and
// restore documents from one of the revisions that hold a document.
#include "Main/model/DateTimeFormat.h"
#include "bus/HelpPages.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/model/admin/AdminRecords.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/DocumentDialogs.h"
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStringList>
#include <cstdint>

namespace {

// The item data of the selected items, in list order, joined by ",".
QString SelectedIds(QListWidget* list)
{
    QStringList ids;
    if (!list) return QString();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) ids << QString::number(list->item(i)->data(Qt::UserRole).toInt());
    return ids.join(QLatin1Char(','));
}

// A revision's "timestamp": seconds since 1970 read as a decimal (white
// space, a sign, the digits up to the first other character), in 64 bits so
// a stamp after 2038 keeps its date; out of range reads as 0.
std::int64_t Seconds(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (value > (INT64_MAX - 9) / 10) return 0;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

bool AnySelected(QListWidget* list)
{
    if (!list) return false;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) return true;
    return false;
}

// A request "root" with two children, in this order, as its text.
QString RequestText(const QString& first, const QString& firstValue, const QString& ids)
{
    XmlElement root;
    root.SetName(QStringLiteral("root"));
    root.Set(first, firstValue);
    root.Set(QStringLiteral("ids"), ids);
    return root.ToString();
}

// The description: a multi-line edit, read-only in the get dialog.
XControlTemplate DescriptionEdit(bool readOnly)
{
    return XT::EditText(1027, 15, 40, 230, 40,
                        ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN | (readOnly ? ES_READONLY : 0u));
}

}  // namespace

// ---- get ----

XDialogTemplate CCVSGetDocuments::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_CVS_GET_DOCUMENTS"), QStringLiteral("repository_documents_get"), 260, 200);
    d.controls = {
        XT::GroupBox(QStringLiteral("repository_revision_description"), -1, 7, 7, 246, 80),
        XT::ComboBox(1029, 15, 21, 230, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
        DescriptionEdit(true),
        XT::GroupBox(QStringLiteral("repository_revision_documents"), -1, 7, 91, 246, 82),
        XT::ListBox(1000, 15, 104, 230, 62, LBS_EXTENDEDSEL | WS_VSCROLL),
        XT::DefPushButton(QStringLiteral("repository_revision_restore"), IDOK, 139, 179, 60, 14),
        XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 203, 179, 50, 14),
    };
    return d;
}

CCVSGetDocuments::CCVSGetDocuments(QWidget* frame) : XDialog(Description(), frame) {}

bool CCVSGetDocuments::OnInitDialog()
{
    XDialog::OnInitDialog();
    Main::SetHelpPage(HelpPages::Page(HelpPages::kRepositoryRestore));
    Main::DialogRequest r(sessionHandle, QStringLiteral("GetRevisionList"), QStringLiteral("error_repository_get"),
                          Main::SuccessOne);
    r.value = documentId;
    const Main::DialogReply reply = r.Run(this);
    if (!reply.ok) return true;

    const XmlElement list(reply.text);
    DateTimeFormat time;
    time.SetFormat(QStringLiteral("%dd.%mm.%yyyy %hh:%ii"));
    const QString number = Translate(QStringLiteral("repository_revision_number"));
    auto* combo = Item<QComboBox>(1029);
    for (const XmlElement& e : list.children) {
        if (e.name != QLatin1String("revision")) continue;
        RepositoryRevision rev;
        rev.description = e.GetAttribute(QStringLiteral("name"));
        time.SetTime(Seconds(e.GetAttribute(QStringLiteral("timestamp"))));
        const QString id = e.GetAttribute(QStringLiteral("id"));
        rev.id = Main::DecimalValue(id);
        rev.label = number + id + time.Format();
        for (const XmlElement& doc : e.children)
            rev.documents.push_back({Main::DecimalValue(doc.GetAttribute(QStringLiteral("id"))), doc.text});
        if (combo) combo->addItem(rev.label);
        revisions.push_back(std::move(rev));
    }
    if (combo) {
        if (!revisions.empty()) combo->setCurrentIndex(0);
        QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this] { ShowRevision(); });
    }
    ShowRevision();
    return false;
}

void CCVSGetDocuments::ShowRevision()
{
    auto* combo = Item<QComboBox>(1029);
    const int at = combo ? combo->currentIndex() : -1;
    if (at < 0 || size_t(at) >= revisions.size()) return;
    const RepositoryRevision& rev = revisions[size_t(at)];
    SetDlgItemText(1027, rev.description);
    if (auto* list = Item<QListWidget>(1000)) {
        list->clear();
        for (const IdNamePair& doc : rev.documents) {
            auto* item = new QListWidgetItem(doc.name, list);
            item->setData(Qt::UserRole, doc.id);
            if (doc.id == documentId) item->setSelected(true);
        }
    }
    revisionId = rev.id;
}

void CCVSGetDocuments::OnOK()
{
    auto* list = Item<QListWidget>(1000);
    if (!list || list->count() == 0 || !AnySelected(list)) {
        EndDialog(IDOK);
        return;
    }
    const QString ids = SelectedIds(list);
    if (ModalSeam::MessageBox(this, Translate(QStringLiteral("repository_document_restore_confirm")),
                              Translate(QStringLiteral("repository_document_restore_dlg")), MB_OKCANCEL) != IDOK) {
        EndDialog(IDOK);
        return;
    }
    Main::DialogRequest r(sessionHandle, QStringLiteral("RestoreDocuments"), QStringLiteral("error_repository_restore"),
                          Main::SuccessOne);
    r.text = RequestText(QStringLiteral("revision"), QString::number(revisionId), ids);
    // A refused restore keeps the dialog open with the choices.
    if (r.Run(this).ok) EndDialog(IDOK);
}

// ---- put ----

XDialogTemplate CCVSPutDocuments::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_CVS_PUT_DOCUMENTS"), QStringLiteral("repository_documents_add"), 260, 200);
    XControlTemplate edit = DescriptionEdit(false);
    edit.rect = QRect(15, 21, 230, 58);
    d.controls = {
        XT::GroupBox(QStringLiteral("repository_revision_description"), -1, 7, 7, 246, 80),
        edit,
        XT::GroupBox(QStringLiteral("repository_revision_documents"), -1, 7, 91, 246, 82),
        XT::ListBox(1000, 15, 104, 230, 62, LBS_EXTENDEDSEL | WS_VSCROLL),
    };
    d.controls << XT::OkCancel(149, 203, 179);
    return d;
}

CCVSPutDocuments::CCVSPutDocuments(QWidget* parent) : XDialog(Description(), parent) {}

bool CCVSPutDocuments::OnInitDialog()
{
    Main::SetHelpPage(HelpPages::Page(HelpPages::kRepositoryStore));
    XDialog::OnInitDialog();
    QString script = QStringLiteral("<root>");
    for (int id : documentIds) script += QStringLiteral("<document id=\"%1\"><#[%1]._name#></document>\n").arg(id);
    script += QStringLiteral("</root>");

    const Main::DialogReply reply = Main::RunScript(sessionHandle, script);
    if (!reply.ok || reply.status != 1) {
        Main::ShowErrorBox(this, QStringLiteral("error_documents_get"), reply.text);
        return true;
    }
    const XmlElement list(reply.text);
    if (auto* documents = Item<QListWidget>(1000)) {
        // Thousands of documents: the rows go in as one insertion and are
        // selected as one range (selecting item by item merges ranges at a
        // cost that grows with the square of the count).
        documents->setUpdatesEnabled(false);
        const QSignalBlocker quiet(documents);
        QStringList names;
        names.reserve(list.ChildCount());
        for (const XmlElement& e : list.children) names << e.text;
        const int first = documents->count();
        documents->addItems(names);
        for (int i = 0; i < list.ChildCount(); ++i)
            documents->item(first + i)->setData(
                Qt::UserRole, Main::DecimalValue(list.children[i].GetAttribute(QStringLiteral("id"))));
        if (documents->count() > first)
            documents->selectionModel()->select(QItemSelection(documents->model()->index(first, 0),
                                                               documents->model()->index(documents->count() - 1, 0)),
                                                QItemSelectionModel::Select);
        documents->setUpdatesEnabled(true);
    }
    if (QWidget* edit = GetDlgItem(1027)) edit->setFocus();
    return false;
}

void CCVSPutDocuments::OnOK()
{
    Main::DialogRequest r(sessionHandle, QStringLiteral("CreateRevision"), QStringLiteral("error_repository_put"),
                          Main::SuccessOne);
    r.text = RequestText(QStringLiteral("name"), GetDlgItemText(1027), SelectedIds(Item<QListWidget>(1000)));
    if (r.Run(this).ok) EndDialog(IDOK);
}
