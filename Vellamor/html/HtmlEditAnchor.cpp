#include "Vellamor/html/HtmlEditAnchor.h"
#include "Vellamor/widgets/DialogFrame.h"

XDialogTemplate CHTMLEditAnchor::Description()
{
    XDialogTemplate d = DialogFrame::Make("IDD_VELLAMOR_HTML_ANCHOR", "anchor_properties", 200, 62, DS_CENTER);
    d.controls = {
        XT::LText(QStringLiteral("anchor_input"), -1, 7, 7, 186, 8),
        XT::EditText(kNameEdit, 7, 18, 186, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    };
    DialogFrame::AddOkCancel(d, 41);
    return d;
}

CHTMLEditAnchor::CHTMLEditAnchor(QWidget* owner) : XDialog(Description(), owner) {}

void CHTMLEditAnchor::DoDataExchange(XDataExchange& dx) { DDX_Text(dx, kNameEdit, name); }

bool CHTMLEditAnchor::OnInitDialog()
{
    XDialog::OnInitDialog();
    if (QWidget* edit = GetDlgItem(kNameEdit)) edit->setFocus(Qt::OtherFocusReason);
    return false;
}
