#include "Plugins/Generic/GenericConfigure.h"

XDialogTemplate CGenericConfigure::Description()
{
    XDialogTemplate d;
    d.name = QStringLiteral("IDD_GENERIC_CONFIGURE");
    d.caption = QStringLiteral("Settings");
    d.rect = QRect(0, 0, 186, 90);
    // clang-format off
    d.controls = {
        XT::LText(QStringLiteral("Какой скрипт будем запускать?"), -1, 7, 7, 172, 8),
        XT::EditText(kScriptEdit, 7, 17, 172, 12, ES_AUTOHSCROLL),
        XT::DefPushButton(QStringLiteral("OK"), IDOK, 75, 69, 50, 14),
        XT::PushButton(QStringLiteral("Cancel"), IDCANCEL, 129, 69, 50, 14),
    };
    // clang-format on
    return d;
}

// No translation: the texts above are shown as they are.
CGenericConfigure::CGenericConfigure(QWidget* parent) : XDialog(Description(), parent, XTranslation()) {}

void CGenericConfigure::DoDataExchange(XDataExchange& dx)
{
    XDialog::DoDataExchange(dx);
    DDX_Text(dx, kScriptEdit, script);
}
