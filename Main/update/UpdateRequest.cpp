#include "Main/update/UpdateRequest.h"
#include "Main/MainBus.h"

XDialogTemplate UpdateRequest::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_UPDATE"), QStringLiteral("update_version"), 244, 73, XT::kCentered);
    d.controls = {
        XT::LText(QStringLiteral("update_version_confirm"), -1, 7, 7, 230, 17),
        XT::AutoCheckBox(QStringLiteral("update_version_rerequest"), kDontAskAgainId, 7, 36, 230, 8),
        XT::DefPushButton(QStringLiteral("yes"), IDOK, 129, 52, 50, 14),
        XT::PushButton(QStringLiteral("no"), IDCANCEL, 187, 52, 50, 14),
    };
    return d;
}

UpdateRequest::UpdateRequest() : XDialog(Description(), nullptr) {}

bool UpdateRequest::OnInitDialog()
{
    XDialog::OnInitDialog();
    Main::TranslateDialogTexts(this);
    return true;
}

void UpdateRequest::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_yes);
    DDX_Control(dx, IDCANCEL, m_no);
    DDX_Check(dx, kDontAskAgainId, m_rerequest);
}

void UpdateRequest::OnCancel()
{
    UpdateData(true);
    XDialog::OnCancel();
}
