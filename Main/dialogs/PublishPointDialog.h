#pragma once
// One publish point: the remote site documents are published to. The
// dialog only edits the fields; the connection window reads the record into
// them, runs the dialog and writes the record back after OK.
//
// The password is write-only: the field starts empty with a hint when one
// is stored, an untouched field hands the stored password back as it was,
// a typed one replaces it, and only a point without a stored password must
// be given one.
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include <QString>

class XmlElement;

class CPublishPointDialog : public XDialog {
    Q_OBJECT
public:
    static constexpr int kNameId = 1012, kHostId = 1028, kPortId = 1029;
    static constexpr int kFtpId = 1057, kFtpActiveId = 1059, kScpId = 1058;
    static constexpr int kUserId = 1021, kPasswordId = 1023, kPathId = 1040;
    static constexpr int kRemoveFilesId = 1005, kActiveId = 1006;

    explicit CPublishPointDialog(QWidget* parent = nullptr);
    ~CPublishPointDialog() override;

    static XDialogTemplate Description();

    // The window's side: the publish point record's fields into the dialog
    // ("active" and "remove" count only as exactly "on"), and after OK the
    // fields back into the record.
    void SetFromRecord(const XmlElement& record);
    void WriteToRecord(XmlElement& record) const;

    QString method;  // "scp", "ftp_active" or "ftp"; after OK always one of them
    QString name, host, user;
    QString password;  // the stored one in; after OK the stored one or the typed one
    QString htmlRoot;
    int removeFiles = 0;  // "remove" "on"
    int active = 0;       // "active" "on"
    QString port;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ClearPasswordField();

    XButton m_ok;
    XButton m_cancel;
};
