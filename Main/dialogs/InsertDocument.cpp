#include "Main/dialogs/DialogRequest.h"
#include "bus/HelpPages.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/MainBus.h"
#include <QComboBox>
#include <QLineEdit>

XDialogTemplate CInsertDocument::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_INSERT_DOCUMENT"), QStringLiteral("document_create"), 250,
                                   138, XT::kCentered);
    d.controls = {
        XT::LText(QStringLiteral("document_name"), -1, 7, 9, 236, 8),
        XT::EditText(kNameId, 7, 19, 236, 12, ES_AUTOHSCROLL),
        XT::PushButton(QStringLiteral("document_create_properties"), kMoreId, 7, 37, 90, 14),
        XT::LText(QStringLiteral("document_properties_file"), -1, 7, 57, 236, 8),
        XT::EditText(kHtmlNameId, 7, 67, 236, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("content_template"), -1, 7, 85, 115, 8),
        XT::ComboBox(kContentTemplateId, 7, 95, 115, 100, CBS_DROPDOWNLIST | WS_VSCROLL),
        XT::LText(QStringLiteral("design_template"), -1, 128, 85, 115, 8),
        XT::ComboBox(kDesignTemplateId, 128, 95, 115, 100, CBS_DROPDOWNLIST | WS_VSCROLL),
    };
    d.controls << XT::OkCancel(135, 191, 117, 52, 14);
    return d;
}

CInsertDocument::CInsertDocument(QWidget* parent) : XDialog(Description(), parent) {}

bool CInsertDocument::OnInitDialog()
{
    Main::SetHelpPage(HelpPages::Page(HelpPages::kNewDocument));
    XDialog::OnInitDialog();
    fullHeight = height();
    if (serverVersion > 104)
        if (QWidget* more = GetDlgItem(kMoreId)) more->hide();
    const char* captions[] = {"folder_add_dlg", "document_add_dlg", "link_add_dlg"};
    if (kind >= 0 && kind <= 2) setWindowTitle(Translate(QString::fromLatin1(captions[kind])));

    const QString defaultText = Translate(QStringLiteral("default_template"));
    const QString ownText = Translate(QStringLiteral("own_template"));
    for (const auto& [id, command] : {std::pair{int(kContentTemplateId), u"GetContentTemplates"},
                                      std::pair{int(kDesignTemplateId), u"GetDesignTemplates"}}) {
        const IdNameList templates = Main::FrameList(frameHandle, command);
        auto* combo = Item<QComboBox>(id);
        if (!combo) continue;
        combo->clear();
        combo->addItem(defaultText, -1);
        combo->addItem(ownText, 0);
        for (const IdNamePair& t : templates) combo->addItem(t.name, t.id);
        combo->setCurrentIndex(0);
    }
    Layout();
    if (QWidget* nameField = GetDlgItem(kNameId)) nameField->setFocus();
    return true;
}

void CInsertDocument::Layout()
{
    QWidget* more = GetDlgItem(kMoreId);
    if (!more) return;
    const QRect b = more->geometry();
    // Everything below the button's row is the extra part, labels included.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == GetDlgItem(IDOK) || child == GetDlgItem(IDCANCEL) || child == more) continue;
        if (child->geometry().top() > b.bottom()) child->setVisible(expanded);
    }
    const int newHeight = expanded ? fullHeight : 2 * (b.bottom() + 1) - b.top() + 16;
    setFixedHeight(newHeight);
    resize(width(), newHeight);
    for (int id : {int(IDOK), int(IDCANCEL)}) {
        QWidget* button = GetDlgItem(id);
        if (!button) continue;
        const int y = expanded ? newHeight - 2 * button->height() - 16 : b.top();
        button->move(button->x(), y);
    }
    update();
}

bool CInsertDocument::OnCommand(int id, int code, QWidget* control)
{
    if (id == kMoreId) {
        expanded = !expanded;
        Layout();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

void CInsertDocument::OnOK()
{
    name = GetDlgItemText(kNameId);
    if (expanded) {
        htmlName = GetDlgItemText(kHtmlNameId);
        for (const auto& [id, target] : {std::pair{int(kContentTemplateId), &contentTemplate},
                                         std::pair{int(kDesignTemplateId), &designTemplate}}) {
            const auto* combo = Item<QComboBox>(id);
            if (!combo || combo->currentIndex() < 0) continue;
            const int chosen = combo->currentData().toInt();
            if (chosen != -1) *target = QString::number(chosen);
        }
    }
    XDialog::OnOK();
}

XmlElement CInsertDocument::GetResult() const
{
    XmlElement result;
    result.SetName(QStringLiteral("root"));
    result.Set(QStringLiteral("name"), name);
    result.Set(QStringLiteral("htmlName"), htmlName);
    if (!contentTemplate.isEmpty()) result.Set(QStringLiteral("contentTemplate"), contentTemplate);
    if (!designTemplate.isEmpty()) result.Set(QStringLiteral("designTemplate"), designTemplate);
    return result;
}
