#pragma once
// Edits the proxy settings record ("settings": url, username, password,
// socksProxy, useProxy) that the connection list stores and the login reads.
#include "xcontrols/XButton.h"
#include "xcontrols/XCheckBox.h"
#include "xcontrols/XDialog.h"
#include "xml/XmlElement.h"

class CProxySetup : public XDialog {
    Q_OBJECT
public:
    static constexpr int kUrlId = 1027;
    static constexpr int kUserNameId = 1028;
    static constexpr int kPasswordId = 1029;
    static constexpr int kHttpId = 1054;
    static constexpr int kSocksId = 1055;
    static constexpr int kUseProxyId = 1005;

    CProxySetup();
    ~CProxySetup() override;

    // The record to edit, assigned before DoModal.
    void SetRecord(const XmlElement& record) { m_record = record; }
    // A copy of the edited record, after IDOK.
    XmlElement GetRecord() const { return m_record; }

    bool OnCommand(int id, int code, QWidget* control) override;

    static XDialogTemplate Description();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(XDataExchange& dx) override;

private:
    void OnUseProxyClicked();

    XmlElement m_record;
    XWnd m_url;
    XWnd m_userName;
    XWnd m_password;
    XCheckBox m_http;
    XCheckBox m_socks;
    XCheckBox m_useProxy;
    XButton m_ok;
    XButton m_cancel;
};
