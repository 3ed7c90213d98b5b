#include "Main/connections/EnterPassword.h"
#include "Main/connections/ConnectionSecrets.h"

XDialogTemplate EnterPassword::Description(bool again)
{
    XDialogTemplate d;
    d.name = QStringLiteral("236");  // the prompt has a numbered resource
    d.caption = QStringLiteral("enter_password");
    d.rect = QRect(0, 0, 186, 61);
    d.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.controls = {
        XT::LText(again ? QStringLiteral("connection_passphrase_wrong") : QStringLiteral("user_password"), -1, 7, 7,
                  172, 8),
        XT::EditText(kPassPhraseId, 7, 18, 172, 13, ES_PASSWORD | ES_AUTOHSCROLL),
        XT::DefPushButton(QStringLiteral("ok"), IDOK, 75, 40, 50, 14),
        XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 129, 40, 50, 14),
    };
    return d;
}

// Without a parent: shown modally it belongs to the active window.
EnterPassword::EnterPassword(bool again) : XDialog(Description(again), nullptr) {}

EnterPassword::~EnterPassword()
{
    ConnectionSecrets::Wipe(m_passPhrase);
    // The field's own copy goes with the window; clear it first.
    if (QWidget* field = GetDlgItem(kPassPhraseId)) XWin::SetText(field, QString());
}

void EnterPassword::DoDataExchange(XDataExchange& dx)
{
    XDialog::DoDataExchange(dx);
    DDX_Text(dx, kPassPhraseId, m_passPhrase);
}
