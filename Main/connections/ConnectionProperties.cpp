#include "Main/connections/ConnectionProperties.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include "Main/MainBus.h"
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

XDialogTemplate CConnectionProperties::Description()
{
    // The label column holds the longest label, "Доверенный сертификат:",
    // in the dialog font with room to spare; FitLabels widens it further
    // should a language or font need more.
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_CONNECTION_PROPERTIES"),
                                   QStringLiteral("connection_edit_title"), 250, 110, XT::kCentered);
    d.controls = {
        XT::LText(QStringLiteral("connection_edit_server"), -1, 7, 9, 100, 8),
        XT::EditText(kHostId, 110, 7, 133, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("connection_edit_path"), -1, 7, 25, 100, 8),
        XT::EditText(kPathId, 110, 23, 133, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("connection_edit_login"), -1, 7, 41, 100, 8),
        XT::EditText(kLoginId, 110, 39, 133, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("connection_edit_password"), -1, 7, 57, 100, 8),
        XT::EditText(kPasswordId, 110, 55, 133, 12, ES_PASSWORD | ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("connection_edit_certfile"), -1, 7, 73, 100, 8),
        XT::EditText(kCertFileId, 110, 71, 133, 12, ES_AUTOHSCROLL),
    };
    d.controls << XT::OkCancel(139, 193, 89, 50, 14, WS_GROUP);
    return d;
}

CConnectionProperties::CConnectionProperties() : XDialog(Description(), nullptr) {}

CConnectionProperties::~CConnectionProperties()
{
    ConnectionSecrets::Wipe(m_password);
    if (QWidget* field = GetDlgItem(kPasswordId)) XWin::SetText(field, QString());
}

void CConnectionProperties::SetFields(const QString& host, const QString& path, const QString& login,
                                      const QString& password, const QString& rememberPass, const QString& certFile)
{
    m_host = host;
    m_path = path;
    m_login = login;
    if (&password != &m_password) {
        ConnectionSecrets::Wipe(m_password);
        m_password = password;
    }
    m_rememberPass = rememberPass;
    m_certFile = certFile;
    if (!m_live) return;
    auto show = [this](int id, const QString& text) {
        if (QWidget* w = GetDlgItem(id)) XWin::SetText(w, text);
    };
    show(kHostId, m_host);
    show(kPathId, m_path);
    show(kLoginId, m_login);
    show(kPasswordId, m_password);
    show(kCertFileId, m_certFile);
    if (QWidget* check = GetDlgItem(kRememberPassId))
        XWin::SetCheck(check, m_rememberPass == u"on" ? BST_CHECKED : BST_UNCHECKED);
}

void CConnectionProperties::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
}

void CConnectionProperties::FitLabels()
{
    const QList<QLabel*> labels = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    int more = 0;
    int columnEnd = 0;
    for (const QLabel* label : labels) {
        more = std::max(more,
                        QFontMetrics(label->font()).horizontalAdvance(label->text()) - label->contentsRect().width());
        columnEnd = std::max(columnEnd, label->geometry().right());
    }
    if (more <= 0) return;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel*>(child))
            child->resize(child->width() + more, child->height());
        else if (child->x() > columnEnd)
            child->move(child->x() + more, child->y());
    }
    setFixedSize(width() + more, height());
}

bool CConnectionProperties::OnInitDialog()
{
    XDialog::OnInitDialog();
    FitLabels();
    m_live = true;
    SetFields(m_host, m_path, m_login, m_password, m_rememberPass, m_certFile);
    if (auto* host = Item<QLineEdit>(kHostId)) {
        host->setFocus();
        host->selectAll();
    }
    // Proposed, not taken: the member stays empty until OK reads the field.
    if (m_path.isEmpty()) SetDlgItemText(kPathId, ConnectionKeys::kDefaultPath);
    return false;
}

void CConnectionProperties::Refuse(const QString& messageKey, int id)
{
    ModalSeam::MessageBox(this, Main::GetTranslation(messageKey), windowTitle(), MB_OK | MB_ICONWARNING);
    if (QWidget* w = GetDlgItem(id)) w->setFocus();
}

void CConnectionProperties::OnOK()
{
    const QString host = GetDlgItemText(kHostId);
    if (host.isEmpty()) {
        Refuse(QStringLiteral("error_connection_not_defined_server"), kHostId);
        return;
    }
    const QString path = GetDlgItemText(kPathId);
    if (path.isEmpty()) {
        Refuse(QStringLiteral("error_connection_not_defined_path"), kPathId);
        return;
    }
    m_host = host;
    m_path = path;
    m_login = GetDlgItemText(kLoginId);
    ConnectionSecrets::Wipe(m_password);
    m_password = GetDlgItemText(kPasswordId);
    QWidget* remember = GetDlgItem(kRememberPassId);
    m_rememberPass = remember && XWin::Check(remember) == BST_CHECKED ? QStringLiteral("on") : QString();
    m_certFile = GetDlgItemText(kCertFileId);
    EndDialog(IDOK);
}
