#include "Main/connections/ProxySetup.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include <QLineEdit>

using namespace ConnectionKeys;

XDialogTemplate CProxySetup::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_PROXY_SETUP"), QStringLiteral("proxy_edit_title"), 220, 126, XT::kCentered);
    d.controls = {
        XT::GroupBox(QStringLiteral("proxy_settings"), -1, 7, 4, 206, 96),
        XT::AutoCheckBox(QStringLiteral("proxy_using"), kUseProxyId, 14, 16, 190, 10, WS_TABSTOP),
        XT::LText(QStringLiteral("proxy_server"), -1, 14, 32, 60, 8),
        XT::EditText(kUrlId, 78, 30, 128, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("proxy_login"), -1, 14, 48, 60, 8),
        XT::EditText(kUserNameId, 78, 46, 128, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("proxy_password"), -1, 14, 64, 60, 8),
        XT::EditText(kPasswordId, 78, 62, 128, 12, ES_PASSWORD | ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("proxy_type"), -1, 14, 82, 60, 8),
        XT::AutoRadioButton(QStringLiteral("proxy_http"), kHttpId, 78, 81, 60, 10, WS_GROUP | WS_TABSTOP),
        XT::AutoRadioButton(QStringLiteral("proxy_socks"), kSocksId, 140, 81, 66, 10),
    };
    d.controls << XT::OkCancel(109, 163, 106, 50, 14, WS_GROUP);
    return d;
}

CProxySetup::CProxySetup() : XDialog(Description(), nullptr) {}

CProxySetup::~CProxySetup()
{
    if (XmlElement* p = const_cast<XmlElement*>(m_record.Find(kPassword))) ConnectionSecrets::Wipe(p->text);
    if (QWidget* field = GetDlgItem(kPasswordId)) XWin::SetText(field, QString());
}

void CProxySetup::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, kUrlId, m_url);
    DDX_Control(dx, kUserNameId, m_userName);
    DDX_Control(dx, kPasswordId, m_password);
    DDX_Control(dx, kHttpId, m_http);
    DDX_Control(dx, kSocksId, m_socks);
    DDX_Control(dx, kUseProxyId, m_useProxy);
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
}

bool CProxySetup::OnInitDialog()
{
    XDialog::OnInitDialog();
    // Read in this order, a record without children gains them in this order.
    CheckDlgButton(kUseProxyId, Main::StoredInt(m_record.Value(kUseProxy)) != 0 ? BST_CHECKED : BST_UNCHECKED);
    const int socks = Main::StoredInt(m_record.Value(kSocksProxy));
    CheckRadioButton(kHttpId, kSocksId, socks == 0 ? kHttpId : kSocksId);
    SetDlgItemText(kUrlId, m_record.Value(kUrl));
    SetDlgItemText(kUserNameId, m_record.Value(kUserName));
    SetDlgItemText(kPasswordId, m_record.Value(kPassword));
    OnUseProxyClicked();
    return false;
}

bool CProxySetup::OnCommand(int id, int code, QWidget* control)
{
    if (id == kUseProxyId && code == BN_CLICKED) {
        OnUseProxyClicked();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

void CProxySetup::OnUseProxyClicked()
{
    const bool use = IsDlgButtonChecked(kUseProxyId) == BST_CHECKED;
    for (int id : {kHttpId, kSocksId, kUrlId, kUserNameId, kPasswordId})
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(use);
    if (!use) return;
    if (auto* url = Item<QLineEdit>(kUrlId)) {
        url->selectAll();
        url->setFocus();
    }
}

void CProxySetup::OnOK()
{
    if (!UpdateData(true)) return;
    if (m_record.name.isEmpty()) m_record.SetName(kSettings);
    // Taken also while the fields are disabled.
    m_record.Set(kUrl, GetDlgItemText(kUrlId));
    m_record.Set(kUserName, GetDlgItemText(kUserNameId));
    if (XmlElement* p = const_cast<XmlElement*>(m_record.Find(kPassword))) ConnectionSecrets::Wipe(p->text);
    m_record.Set(kPassword, GetDlgItemText(kPasswordId));
    if (IsDlgButtonChecked(kSocksId) == BST_CHECKED)
        m_record.Set(kSocksProxy, QStringLiteral("1"));
    else if (IsDlgButtonChecked(kHttpId) == BST_CHECKED)
        m_record.Set(kSocksProxy, QStringLiteral("0"));
    m_record.Set(kUseProxy, QString::number(IsDlgButtonChecked(kUseProxyId) == BST_CHECKED ? 1 : 0));
    EndDialog(IDOK);
}
