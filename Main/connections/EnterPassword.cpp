#include "Main/connections/EnterPassword.h"
#include "Main/model/connections/ConnectionSecrets.h"

XDialogTemplate EnterPassword::Description(bool again)
{
    // The prompt has a numbered resource.
    XDialogTemplate d = XT::Dialog(QStringLiteral("236"), QStringLiteral("enter_password"), 186, 61, XT::kCentered);
    d.controls = {
        XT::LText(again ? QStringLiteral("connection_passphrase_wrong") : QStringLiteral("user_password"), -1, 7, 7,
                  172, 8),
        XT::EditText(kPassPhraseId, 7, 18, 172, 13, ES_PASSWORD | ES_AUTOHSCROLL),
    };
    d.controls << XT::OkCancel(75, 129, 40);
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

void EnterPassword::DoDataExchange(XDataExchange& dx) { DDX_Text(dx, kPassPhraseId, m_passPhrase); }
