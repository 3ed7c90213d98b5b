#include "Vellamor/html/HtmlEditAnchor.h"

XDialogTemplate CHTMLEditAnchor::Description()
{
    XDialogTemplate d;
    d.name = QStringLiteral("IDD_VELLAMOR_HTML_ANCHOR");
    d.caption = QStringLiteral("anchor_properties");
    d.rect = QRect(0, 0, 200, 62);
    d.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.controls = {
        XT::LText(QStringLiteral("anchor_input"), -1, 7, 7, 186, 8),
        XT::EditText(kNameEdit, 7, 18, 186, 12, ES_AUTOHSCROLL | WS_TABSTOP),
        XT::DefPushButton(QStringLiteral("ok"), IDOK, 89, 41, 50, 14),
        XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 143, 41, 50, 14),
    };
    return d;
}

CHTMLEditAnchor::CHTMLEditAnchor(QWidget* owner) : XDialog(Description(), owner) {}

void CHTMLEditAnchor::DoDataExchange(XDataExchange& dx)
{
    XDialog::DoDataExchange(dx);
    DDX_Text(dx, kNameEdit, name);
}

bool CHTMLEditAnchor::OnInitDialog()
{
    XDialog::OnInitDialog();
    if (QWidget* edit = GetDlgItem(kNameEdit)) edit->setFocus(Qt::OtherFocusReason);
    return false;
}
