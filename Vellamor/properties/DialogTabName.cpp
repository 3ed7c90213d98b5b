/*
 * Asks for one line of text, the caption of a tab. Description lays the dialog out in code,
 * DoDataExchange ties name to the text field, and OnInitDialog selects the preset caption.
 */
#include "Vellamor/properties/DialogTabName.h"
#include "Vellamor/widgets/DialogFrame.h"
#include "xcontrols/WinStyles.h"
#include <QLineEdit>

XDialogTemplate CDialogTabName::Description()
{
    XDialogTemplate d = DialogFrame::Make("IDD_VELLAMOR_TAB_NAME", "tabcontrol_properties", 200, 62);
    d.controls << XT::LText(QStringLiteral("tabcontrol_name"), -1, 7, 7, 186, 10);
    d.controls << XT::EditText(kNameId, 7, 19, 186, 14, ES_AUTOHSCROLL | WS_TABSTOP);
    // 41 is the height of 62 less 21, which places the button row at the bottom.
    DialogFrame::AddOkCancel(d, 41);
    return d;
}

CDialogTabName::CDialogTabName(QWidget* parent) : XDialog(Description(), parent) {}

void CDialogTabName::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, kNameId, name);
    DDX_Control(dx, IDOK, okButton);
    DDX_Control(dx, IDCANCEL, cancelButton);
}

bool CDialogTabName::OnInitDialog()
{
    // The base goes first so that the field holds the caption before its text is selected.
    XDialog::OnInitDialog();
    // The whole caption selected, so typing replaces it.
    if (auto* edit = Item<QLineEdit>(kNameId)) {
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
    }
    // False because the focus has been set here already.
    return false;
}
