#include "Vellamor/properties/DialogTabName.h"
#include "xcontrols/WinStyles.h"
#include <QLineEdit>

XDialogTemplate CDialogTabName::Description()
{
    XDialogTemplate d;
    d.name = QStringLiteral("IDD_VELLAMOR_TAB_NAME");
    d.caption = QStringLiteral("tabcontrol_properties");
    d.rect = QRect(0, 0, 200, 62);
    d.controls << XT::LText(QStringLiteral("tabcontrol_name"), -1, 7, 7, 186, 10);
    d.controls << XT::EditText(kNameId, 7, 19, 186, 14, ES_AUTOHSCROLL | WS_TABSTOP);
    d.controls << XT::DefPushButton(QStringLiteral("ok"), IDOK, 89, 41, 50, 14);
    d.controls << XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 143, 41, 50, 14);
    return d;
}

CDialogTabName::CDialogTabName(QWidget* parent) : XDialog(Description(), parent) {}

void CDialogTabName::DoDataExchange(XDataExchange& dx)
{
    XDialog::DoDataExchange(dx);
    DDX_Text(dx, kNameId, name);
    DDX_Control(dx, IDOK, okButton);
    DDX_Control(dx, IDCANCEL, cancelButton);
}

bool CDialogTabName::OnInitDialog()
{
    XDialog::OnInitDialog();
    // The whole caption selected, so typing replaces it.
    if (auto* edit = Item<QLineEdit>(kNameId)) {
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
    }
    return false;
}
