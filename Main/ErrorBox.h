#pragma once
// The box through which Main reports a failed server request: a translated
// message naming the operation above the server's own explanation.
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"

class CErrorBox : public XDialog {
    Q_OBJECT
public:
    static constexpr int kMessageId = 1038;
    static constexpr int kDetailsId = 1027;
    // Window height of a box without details: the message and the button only.
    static constexpr int kSmallHeight = 75;

    explicit CErrorBox(QWidget* parent = nullptr);

    // message: already translated. details: the server's text, with either
    // line-end convention; kept with CR LF line ends.
    void SetText(const QString& message, const QString& details);
    QString Message() const { return m_message; }
    QString Details() const { return m_details; }

    // The dialog's controls, as the resource describes them.
    static XDialogTemplate Description();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;

private:
    QString m_message;
    QString m_details;
    XButton m_ok;
};

namespace Main {
// Shows the box for a failed request, modally through the modal seam:
// the translation of messageKey above details.
void ShowErrorBox(QWidget* parent, const QString& messageKey, const QString& details);
// Says that a reply held more rows than are shown: sent rows came, the
// first shown of them are listed and the rest were left out. A notice, not
// an error: titled "notice".
void ShowRowsLeftOut(QWidget* parent, qint64 sent, qint64 shown);
}  // namespace Main
