/*
 * Lays out a dialog with one multi-line edit for the script, where Enter starts a new line instead
 * of pressing OK, and ties that edit to the code member.
 */
#include "Plugins/Mirevo/MirevoProperties.h"

XDialogTemplate CMirevoProperties::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MIREVO_PROPERTIES"), QStringLiteral("Dialog"), 304, 182);
    // clang-format off
    d.controls = {
        XT::DefPushButton(QStringLiteral("OK"), IDOK, 191, 161, 50, 14),
        XT::PushButton(QStringLiteral("Cancel"), IDCANCEL, 247, 161, 50, 14),
        XT::EditText(kCodeEdit, 7, 7, 290, 148, ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL),
    };
    // clang-format on
    return d;
}

// No translation: the texts above are shown as they are.
CMirevoProperties::CMirevoProperties(QWidget* parent) : XDialog(Description(), parent, XTranslation()) {}

// Set code before DoModal; read it back only after IDOK.
void CMirevoProperties::DoDataExchange(XDataExchange& dx) { DDX_Text(dx, kCodeEdit, code); }
