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

    // What the text becomes: the user's password, or the pass phrase of the
    // stored connection list (the dialog then names a pass phrase).
    enum class Kind { Password, PassPhrase };

    explicit CPasswordChange(QWidget* parent = nullptr, Kind kind = Kind::Password);
    ~CPasswordChange() override;

    static XDialogTemplate Description(Kind kind = Kind::Password);

    QString newPassword;  // on IDOK: the text typed twice alike (possibly empty)

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ClearEntries();

    Kind m_kind;
    XButton m_ok;
    XButton m_cancel;
};
