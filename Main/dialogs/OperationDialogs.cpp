// The small dialogs in front of a document operation: status change, delete,
// copy conflict and paste with options.
#include "Main/ErrorBox.h"
#include "bus/HelpPages.h"
#include "Main/MainBus.h"
#include "Main/model/admin/AdminRecords.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "bus/BusGlue.h"
#include <QComboBox>
#include <QStringList>

namespace {

QComboBox* Combo(const XDialog* d, int id) { return d->Item<QComboBox>(id); }

int SelectedData(const XDialog* d, int id)
{
    QComboBox* c = Combo(d, id);
    return c && c->currentIndex() >= 0 ? c->currentData().toInt() : -2;
}

}  // namespace

std::set<int> Main::ParseIdSet(const QString& text, QChar separator)
{
    std::set<int> ids;
    for (const QString& part : text.split(separator))
        if (!part.isEmpty()) ids.insert(Main::DecimalValue(part));
    return ids;
}

QString Main::DocumentCopyConflictText(const QString& pastedName, const QString& existingName)
{
    // One pass over both arguments: a name holding "%2" is not filled again.
    return Main::GetTranslation(QStringLiteral("document_copy_dup_code")).arg(pastedName, existingName);
}

// ---- status change ----

XDialogTemplate CDocumentStatusChange::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_DOCUMENT_STATUS"), QStringLiteral("status_change"), 220, 78);
    d.controls = {
        XT::GroupBox(QStringLiteral("status_available"), -1, 7, 7, 206, 40),
        XT::ComboBox(1029, 15, 22, 190, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
    };
    d.controls << XT::OkCancel(109, 163, 56);
    return d;
}

CDocumentStatusChange::CDocumentStatusChange(QWidget* parent) : XDialog(Description(), parent) {}

bool CDocumentStatusChange::OnInitDialog()
{
    XDialog::OnInitDialog();
    const IdNameList statuses = Main::FrameList(frameHandle, u"GetStatuses");
    if (allowedStatuses.isEmpty()) {
        Main::DialogRequest r(sessionHandle, QStringLiteral("GetValidStatuses"), QStringLiteral("error_statuses_get"),
                              Main::SuccessOne);
        r.value = documentId;
        const Main::DialogReply reply = r.Run(this);
        if (!reply.ok) return true;
        allowedStatuses = reply.text;
    }
    const std::set<int> allowed = Main::ParseIdSet(allowedStatuses, QLatin1Char(','));
    QComboBox* list = Combo(this, 1029);
    if (!list) return true;
    list->addItem(Translate(QStringLiteral("status_not_change")), -1);
    for (const IdNamePair& s : statuses)
        if (allowed.count(s.id)) list->addItem(s.name, s.id);
    list->setCurrentIndex(0);
    list->setFocus();
    return false;
}

void CDocumentStatusChange::OnOK()
{
    const int status = SelectedData(this, 1029);
    if (status >= 0) {
        Main::DialogRequest r(sessionHandle, QStringLiteral("SetDocumentStatus"), QStringLiteral("error_status_save"),
                              Main::SuccessOne);
        r.value = documentId;
        r.value2 = status;
        if (!r.Run(this).ok) return;
    }
    EndDialog(IDOK);
}

// ---- delete ----

XDialogTemplate CDeleteDocument::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_DELETE_DOCUMENT_NEW"), QStringLiteral("document_delete"), 220, 86);
    d.controls = {
        XT::GroupBox(QStringLiteral("document_delete_confirm"), -1, 7, 7, 206, 50),
        XT::AutoRadioButton(QStringLiteral("delete_type_document"), 1063, 15, 21, 190, 10, WS_GROUP),
        XT::AutoRadioButton(QStringLiteral("delete_type_htmlfile"), 1065, 15, 37, 190, 10),
    };
    d.controls << XT::OkCancel(109, 163, 65, 50, 14, WS_GROUP);
    return d;
}

CDeleteDocument::CDeleteDocument(QWidget* parent) : XDialog(Description(), parent) {}

bool CDeleteDocument::OnInitDialog()
{
    XDialog::OnInitDialog();
    Main::SetHelpPage(HelpPages::Page(HelpPages::kDeleteDocuments));
    const int ticked = trashAllowed && mode == QLatin1String("htmlfile") ? 1065 : 1063;
    CheckRadioButton(1063, 1065, ticked);
    if (!trashAllowed)
        if (QWidget* html = GetDlgItem(1065)) html->setEnabled(false);
    if (QWidget* w = GetDlgItem(ticked)) w->setFocus();
    return false;
}

void CDeleteDocument::OnOK()
{
    mode = QStringLiteral("permanent");
    if (trashAllowed) {
        if (IsDlgButtonChecked(1065))
            mode = QStringLiteral("htmlfile");
        else if (IsDlgButtonChecked(1063))
            mode = QStringLiteral("trashcan");
    }
    EndDialog(IDOK);
}

// ---- copy conflict ----

XDialogTemplate CDocumentCopyConflict::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("227"), QStringLiteral("document_copy"), 260, 84);
    d.controls = {
        XT::LText(QString(), 1126, 7, 7, 246, 32),
        XT::AutoCheckBox(QStringLiteral("document_copy_do_for_all"), 1005, 7, 44, 246, 10),
        XT::DefPushButton(QStringLiteral("document_copy_replace"), IDOK, 7, 63, 78, 14),
        XT::PushButton(QStringLiteral("document_copy_new"), 1125, 91, 63, 78, 14),
        XT::PushButton(QStringLiteral("document_copy_no_copy"), IDCANCEL, 175, 63, 78, 14),
    };
    return d;
}

CDocumentCopyConflict::CDocumentCopyConflict(QWidget* parent) : XDialog(Description(), parent) {}

bool CDocumentCopyConflict::OnInitDialog()
{
    XDialog::OnInitDialog();
    // After the translation, so the message (a name, not a key) stays as it is.
    SetDlgItemText(1126, message);
    return true;
}

bool CDocumentCopyConflict::OnCommand(int id, int code, QWidget* control)
{
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL || id == 1125)) {
        doForAll = IsDlgButtonChecked(1005) ? 1 : 0;
        EndDialog(id == IDOK ? kReplace : id == 1125 ? kCopyAsNew : IDCANCEL);
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

// ---- paste with options ----

XDialogTemplate CDocumentCopyExt::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_DOCUMENT_COPY_EXT"), QStringLiteral("document_copy_extend"), 280, 132);
    const auto combo = [](int id, int y, int w) {
        return XT::ComboBox(id, 90, y, w, 120, CBS_DROPDOWNLIST | WS_VSCROLL);
    };
    d.controls = {
        XT::GroupBox(QStringLiteral("document_copy_extend_properties"), -1, 7, 7, 266, 96),
        XT::LText(QStringLiteral("content_template"), -1, 15, 22, 72, 8),
        combo(1029, 20, 175),
        XT::LText(QStringLiteral("design_template"), -1, 15, 40, 72, 8),
        combo(1030, 38, 175),
        XT::LText(QStringLiteral("document_charset"), -1, 15, 58, 72, 8),
        combo(1031, 56, 175),
        XT::LText(QStringLiteral("url"), -1, 15, 76, 72, 8),
        combo(1032, 74, 80),
        XT::EditText(1027, 175, 74, 90, 13, ES_AUTOHSCROLL | WS_DISABLED),
    };
    d.controls << XT::OkCancel(169, 223, 111);
    return d;
}

CDocumentCopyExt::CDocumentCopyExt(QWidget* parent) : XDialog(Description(), parent) {}

bool CDocumentCopyExt::OnInitDialog()
{
    XDialog::OnInitDialog();
    const IdNameList content = Main::FrameList(frameHandle, u"GetContentTemplates");
    const IdNameList design = Main::FrameList(frameHandle, u"GetDesignTemplates");
    codepages = Main::FrameList(frameHandle, u"GetCodepages");
    const QString useDefault = Translate(QStringLiteral("document_copy_extend_use_default"));
    const QString noChange = Translate(QStringLiteral("document_copy_extend_no_change"));
    const auto fill = [&](int id, const IdNameList& items, bool byPosition) {
        QComboBox* c = Combo(this, id);
        if (!c) return;
        c->addItem(useDefault, -2);
        c->addItem(noChange, -1);
        for (size_t i = 0; i < items.size(); ++i) c->addItem(items[i].name, byPosition ? int(i) : items[i].id);
        c->setCurrentIndex(0);
    };
    fill(1029, content, false);
    fill(1030, design, false);
    fill(1031, codepages, true);
    if (QComboBox* url = Combo(this, 1032)) {
        url->addItem(Translate(QStringLiteral("document_copy_extend_control_value_default")), -2);
        url->addItem(Translate(QStringLiteral("document_copy_extend_control_value_no_change")), -1);
        url->addItem(Translate(QStringLiteral("document_copy_extend_control_value_change_to")), -3);
        url->setCurrentIndex(0);
        QObject::connect(url, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (QWidget* edit = GetDlgItem(1027)) edit->setEnabled(index == 2);
        });
    }
    return true;
}

void CDocumentCopyExt::OnOK()
{
    options = XmlElement();
    options.SetName(QStringLiteral("root"));
    QStringList keep;
    const auto templ = [&](int id, const QString& field) {
        const int selected = SelectedData(this, id);
        if (selected == -1)
            keep << field;
        else if (selected >= 0)
            options.AddInt(field, selected);
    };
    templ(1029, QStringLiteral("_ctpl_id"));
    templ(1030, QStringLiteral("_dtpl_id"));
    const int page = SelectedData(this, 1031);
    if (page == -1)
        keep << QStringLiteral("_codepage");
    else if (page >= 0 && size_t(page) < codepages.size())
        options.Add(QStringLiteral("_codepage"), codepages[size_t(page)].name);
    if (GetDlgItem(1032) && GetDlgItem(1027)) {
        const int url = SelectedData(this, 1032);
        if (url == -1) {
            keep << QStringLiteral("_url") << QStringLiteral("_file");
        } else if (url == -3) {
            const QString text = GetDlgItemText(1027);
            options.Add(QStringLiteral("_file"), text);
            options.Add(QStringLiteral("_url"), text);
        }
    }
    if (!keep.isEmpty()) options.Add(QStringLiteral("_no_modify"), keep.join(QLatin1Char(',')));
    EndDialog(IDOK);
}
