#include "Main/admin/PasswordChange.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include <QLineEdit>

namespace {
// The texts of a kind: "password_change_…" or "passphrase_change_…".
QString KindKey(CPasswordChange::Kind kind, const char* part)
{
    return QString::fromLatin1(kind == CPasswordChange::Kind::PassPhrase ? "passphrase_change_" : "password_change_") +
           QLatin1String(part);
}
}  // namespace

XDialogTemplate CPasswordChange::Description(Kind kind)
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_PASSWORD_CHANGE"), KindKey(kind, "title"), 220, 84, XT::kCentered);
    // clang-format off
    d.controls = {
        XT::GroupBox(KindKey(kind, "group"), -1, 7, 4, 206, 54),
        XT::LText(KindKey(kind, "new"), -1, 15, 19, 90, 8),
        XT::EditText(kFirstId, 108, 17, 97, 12, ES_PASSWORD | ES_AUTOHSCROLL),
        XT::LText(KindKey(kind, "repeat"), -1, 15, 37, 90, 8),
        XT::EditText(kRepeatId, 108, 35, 97, 12, ES_PASSWORD | ES_AUTOHSCROLL),
    };
    d.controls << XT::OkCancel(109, 163, 64, 50, 14, WS_GROUP);
    // clang-format on
    return d;
}

CPasswordChange::CPasswordChange(QWidget* parent, Kind kind) : XDialog(Description(kind), parent), m_kind(kind) {}

CPasswordChange::~CPasswordChange()
{
    ConnectionSecrets::Wipe(newPassword);
    ClearEntries();
}

void CPasswordChange::ClearEntries()
{
    for (int id : {kFirstId, kRepeatId})
        if (auto* field = qobject_cast<QLineEdit*>(GetDlgItem(id))) field->clear();
}

void CPasswordChange::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
}

bool CPasswordChange::OnInitDialog()
{
    XDialog::OnInitDialog();
    if (QWidget* first = GetDlgItem(kFirstId)) first->setFocus();
    return false;  // the focus is set
}

void CPasswordChange::OnOK()
{
    QString first = GetDlgItemText(kFirstId);
    QString repeat = GetDlgItemText(kRepeatId);
    const bool same = first == repeat;
    ConnectionSecrets::Wipe(repeat);
    if (!same) {
        ConnectionSecrets::Wipe(first);
        ModalSeam::MessageBox(this, Translate(KindKey(m_kind, "mismatch")), windowTitle(), MB_OK);
        if (QWidget* field = GetDlgItem(kFirstId)) field->setFocus();
        return;
    }
    ConnectionSecrets::Wipe(newPassword);
    newPassword = first;
    ConnectionSecrets::Wipe(first);
    EndDialog(IDOK);
    // A caller's OK step that refused the password keeps the dialog open
    // with what was typed; the entries go with the dialog only.
    if (result() == IDOK)
        ClearEntries();
    else
        ConnectionSecrets::Wipe(newPassword);
}

void CPasswordChange::OnCancel()
{
    ClearEntries();
    XDialog::OnCancel();
}
