#include "Main/dialogs/PublishPointDialog.h"
#include "bus/HelpPages.h"
#include "Main/MainBus.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include "xml/XmlElement.h"
#include <QLineEdit>

XDialogTemplate CPublishPointDialog::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_PUBLISH_POINT"), QStringLiteral("publish_point_dlg"), 260,
                                   194, XT::kCentered);
    // clang-format off
    d.controls = {
        XT::LText(QStringLiteral("publish_point_properties_name"), -1, 7, 9, 70, 8),
        XT::EditText(kNameId, 80, 7, 173, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("publish_point_properties_server"), -1, 7, 25, 70, 8),
        XT::EditText(kHostId, 80, 23, 110, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("publish_point_properties_port"), -1, 196, 25, 20, 8),
        XT::EditText(kPortId, 218, 23, 35, 12, ES_AUTOHSCROLL),
        XT::GroupBox(QStringLiteral("publish_point_properties_type"), -1, 7, 40, 246, 26),
        XT::AutoRadioButton(QStringLiteral("publish_point_properties_type_ftp"), kFtpId, 15, 51, 70, 10, WS_GROUP | WS_TABSTOP),
        XT::AutoRadioButton(QStringLiteral("publish_point_properties_type_ftp_active"), kFtpActiveId, 90, 51, 90, 10),
        XT::AutoRadioButton(QStringLiteral("publish_point_properties_type_scp"), kScpId, 185, 51, 60, 10),
        XT::GroupBox(QStringLiteral("publish_point_properties_auth"), -1, 7, 70, 246, 46, WS_GROUP),
        XT::LText(QStringLiteral("publish_point_properties_login"), -1, 15, 83, 62, 8),
        XT::EditText(kUserId, 80, 81, 165, 12, ES_AUTOHSCROLL | WS_GROUP),
        XT::LText(QStringLiteral("publish_point_properties_password"), -1, 15, 99, 62, 8),
        XT::EditText(kPasswordId, 80, 97, 165, 12, ES_PASSWORD | ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("publish_point_properties_path"), -1, 7, 124, 70, 8),
        XT::EditText(kPathId, 80, 122, 173, 12, ES_AUTOHSCROLL),
        XT::AutoCheckBox(QStringLiteral("publish_point_properties_file_delete"), kRemoveFilesId, 7, 142, 246, 10),
        XT::AutoCheckBox(QStringLiteral("publish_point_properties_active"), kActiveId, 7, 157, 246, 10),
    };
    d.controls << XT::OkCancel(149, 203, 173, 50, 14, WS_GROUP);
    // clang-format on
    return d;
}

CPublishPointDialog::CPublishPointDialog(QWidget* parent) : XDialog(Description(), parent) {}

CPublishPointDialog::~CPublishPointDialog()
{
    ConnectionSecrets::Wipe(password);
    ClearPasswordField();
}

void CPublishPointDialog::SetFromRecord(const XmlElement& record)
{
    name = record.ChildText("_name");
    host = record.ChildText("host");
    method = record.ChildText("method");
    port = record.ChildText("port");
    htmlRoot = record.ChildText("html_root");
    user = record.ChildText("user");
    ConnectionSecrets::Wipe(password);
    password = record.ChildText("password");
    active = record.ChildText("active") == u"on" ? 1 : 0;
    removeFiles = record.ChildText("remove") == u"on" ? 1 : 0;
}

void CPublishPointDialog::WriteToRecord(XmlElement& record) const
{
    const QString on = QStringLiteral("on"), off = QStringLiteral("off");
    record.Set(QStringLiteral("_name"), name);
    record.Set(QStringLiteral("host"), host);
    record.Set(QStringLiteral("port"), port);
    record.Set(QStringLiteral("html_root"), htmlRoot);
    record.Set(QStringLiteral("user"), user);
    record.Set(QStringLiteral("password"), password);
    record.Set(QStringLiteral("active"), active ? on : off);
    record.Set(QStringLiteral("remove"), removeFiles ? on : off);
    record.Set(QStringLiteral("method"), method);
}

void CPublishPointDialog::ClearPasswordField()
{
    if (auto* field = qobject_cast<QLineEdit*>(GetDlgItem(kPasswordId))) field->clear();
}

void CPublishPointDialog::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, kNameId, name);
    DDX_Text(dx, kHostId, host);
    DDX_Text(dx, kPortId, port);
    DDX_Text(dx, kUserId, user);
    // The password field is never filled from the member: see OnOK.
    DDX_Text(dx, kPathId, htmlRoot);
    DDX_Check(dx, kRemoveFilesId, removeFiles);
    DDX_Check(dx, kActiveId, active);
    // Any other method text shows, and goes back, as "ftp".
    if (dx.m_bSaveAndValidate)
        method = IsDlgButtonChecked(kScpId)         ? QStringLiteral("scp")
                 : IsDlgButtonChecked(kFtpActiveId) ? QStringLiteral("ftp_active")
                                                    : QStringLiteral("ftp");
    else
        CheckRadioButton(kFtpId, kScpId, method == u"scp" ? kScpId : method == u"ftp_active" ? kFtpActiveId : kFtpId);
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
}

bool CPublishPointDialog::OnInitDialog()
{
    Main::SetHelpPage(HelpPages::Page(HelpPages::kPublishPoint));
    XDialog::OnInitDialog();
    if (auto* field = qobject_cast<QLineEdit*>(GetDlgItem(kPasswordId))) {
        field->clear();
        field->setPlaceholderText(password.isEmpty() ? QString()
                                                     : Translate(QStringLiteral("publish_point_password_stored")));
    }
    return true;
}

void CPublishPointDialog::OnOK()
{
    if (!UpdateData(true)) return;
    QString typed = GetDlgItemText(kPasswordId);
    struct Required {
        const QString* value;
        const char* key;
    };
    // clang-format off
    const Required required[] = {
        {&name,     "error_publishpoint_not_defined_name"},
        {&host,     "error_publishpoint_not_defined_server"},
        {&user,     "error_publishpoint_not_defined_login"},
        {nullptr,   "error_publishpoint_not_defined_password"},  // a typed or a stored one
        {&htmlRoot, "error_publishpoint_not_defined_path"},
    };
    // clang-format on
    for (const Required& r : required) {
        const bool empty = r.value ? r.value->isEmpty() : typed.isEmpty() && password.isEmpty();
        if (!empty) continue;
        ConnectionSecrets::Wipe(typed);
        ModalSeam::MessageBox(this, Translate(QString::fromLatin1(r.key)), windowTitle(), MB_OK);
        return;
    }
    if (!typed.isEmpty()) {
        ConnectionSecrets::Wipe(password);
        password = typed;
        ConnectionSecrets::Wipe(typed);
    }
    ClearPasswordField();
    EndDialog(IDOK);
}

void CPublishPointDialog::OnCancel()
{
    ClearPasswordField();
    XDialog::OnCancel();
}
