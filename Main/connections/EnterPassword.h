#pragma once
// The prompt for the pass phrase that protects the stored connection list.
// It only collects the text; whether it is right is the caller's business,
// and a caller asking again after a wrong one says so in the prompt.
#include "xcontrols/XDialog.h"

class EnterPassword : public XDialog {
    Q_OBJECT
public:
    static constexpr int kPassPhraseId = 1066;

    // again: the last pass phrase typed was wrong; the label says so.
    explicit EnterPassword(bool again = false);
    ~EnterPassword() override;

    // After IDOK: the text typed into the field.
    const QString& PassPhrase() const { return m_passPhrase; }

    static XDialogTemplate Description(bool again = false);

protected:
    void DoDataExchange(XDataExchange& dx) override;

private:
    QString m_passPhrase;
};
