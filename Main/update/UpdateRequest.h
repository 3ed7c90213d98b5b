#pragma once
// The question whether to take a newer client build ("IDD_MAIN_UPDATE"),
// with the box that stops the same build from being offered again.
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"

class UpdateRequest : public XDialog {
    Q_OBJECT
public:
    static constexpr int kDontAskAgainId = 1005;

    UpdateRequest();
    static XDialogTemplate Description();

    // After the dialog ends (either button): the box's state.
    bool DontAskAgain() const { return m_rerequest != 0; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    // The box counts when the user answers "no" too.
    void OnCancel() override;

private:
    int m_rerequest = 0;
    XButton m_yes;
    XButton m_no;
};
