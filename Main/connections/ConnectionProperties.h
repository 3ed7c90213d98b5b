#pragma once
// The small dialog that edits one stored connection: server, script path,
// login, password and, optionally, a trusted certificate file.
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"

class CConnectionProperties : public XDialog {
    Q_OBJECT
public:
    static constexpr int kHostId = 1007;
    static constexpr int kPathId = 1008;
    static constexpr int kLoginId = 1009;
    static constexpr int kPasswordId = 1010;
    // The "remember password" check box: no template has it, so rememberpass
    // is always written empty.
    static constexpr int kRememberPassId = 1011;
    static constexpr int kCertFileId = 1012;

    CConnectionProperties();
    ~CConnectionProperties() override;

    // Stores the texts; once the dialog window exists, also shows them.
    void SetFields(const QString& host, const QString& path, const QString& login, const QString& password,
                   const QString& rememberPass, const QString& certFile = QString());

    // Valid after IDOK.
    QString GetHost() const { return m_host; }
    QString GetPath() const { return m_path; }
    QString GetLogin() const { return m_login; }
    QString GetPassword() const { return m_password; }
    QString GetRememberPass() const { return m_rememberPass; }
    QString GetCertFile() const { return m_certFile; }

    static XDialogTemplate Description();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(XDataExchange& dx) override;

private:
    // A message for an empty required field; the field gets the focus.
    void Refuse(const QString& messageKey, int id);
    // Widens the label column when a translated label is longer than its
    // place (the fields and buttons move right, the dialog grows).
    void FitLabels();

    QString m_host;
    QString m_path;
    QString m_login;
    QString m_password;
    QString m_rememberPass;
    QString m_certFile;
    bool m_live = false;
    XButton m_ok;
    XButton m_cancel;
};
