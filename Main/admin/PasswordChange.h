#pragma once
// Asks for a new password twice and hands it over once both entries agree.
// It sends and stores nothing: the caller decides what the text becomes (the
// logged-in user's password, or the pass phrase of the stored connection
// list) and whether an empty one is acceptable. The entries are cleared when
// the dialog closes, whichever way.
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include <QString>

class CPasswordChange : public XDialog {
    Q_OBJECT
public:
    static constexpr int kFirstId = 1066, kRepeatId = 1067;

    explicit CPasswordChange(QWidget* parent = nullptr);
    ~CPasswordChange() override;

    static XDialogTemplate Description();

    QString newPassword;  // on IDOK: the text typed twice alike (possibly empty)

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ClearEntries();

    XButton m_ok;
    XButton m_cancel;
};
