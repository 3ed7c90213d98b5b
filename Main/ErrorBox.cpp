#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "xcontrols/ModalSeam.h"
#include <QPlainTextEdit>

XDialogTemplate CErrorBox::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_ERROR_EXTENDED"), QStringLiteral("error"), 218, 103, XT::kCentered);
    d.controls = {
        // The box only reports: its one button is OK (Enter and Escape end it too).
        XT::DefPushButton(QStringLiteral("ok"), IDOK, 150, 7, 61, 16),
        XT::CText(QString(), kMessageId, 7, 7, 137, 17),
        XT::EditText(kDetailsId, 7, 28, 204, 69, ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL),
    };
    return d;
}

// Created without a parent of its own: shown modally it belongs to the
// active window, as the framework's default owner.
CErrorBox::CErrorBox(QWidget* /*parent*/) : XDialog(Description(), nullptr) {}

void CErrorBox::SetText(const QString& message, const QString& details)
{
    m_message = message;
    QString text = details;
    text.remove(u'\r');
    text.replace(u'\n', QStringLiteral("\r\n"));
    m_details = text;
}

void CErrorBox::DoDataExchange(XDataExchange& dx) { DDX_Control(dx, IDOK, m_ok); }

bool CErrorBox::OnInitDialog()
{
    XDialog::OnInitDialog();
    QWidget* details = GetDlgItem(kDetailsId);
    if (!m_details.isEmpty()) {
        // The edit shows lines by line feeds.
        QString shown = m_details;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        SetDlgItemText(kDetailsId, shown);
    } else {
        if (details) details->hide();
        // The dialog has a fixed size: the height is fixed anew.
        const int frame = frameGeometry().height() - height();
        setFixedSize(width(), std::max(1, kSmallHeight - frame));
    }
    SetDlgItemText(kMessageId, m_message);
    return true;
}

void Main::ShowErrorBox(QWidget* parent, const QString& messageKey, const QString& details)
{
    CErrorBox box(parent);
    box.SetText(Main::GetTranslation(messageKey), details);
    box.DoModal();
}

void Main::ShowRowsLeftOut(QWidget* parent, qint64 sent, qint64 shown)
{
    // Rows left out are no failure: the rows shown are what was asked for.
    ModalSeam::MessageBox(parent, Main::GetTranslation(QStringLiteral("list_reply_cut")).arg(sent).arg(shown),
                          Main::GetTranslation(QStringLiteral("notice")), MB_OK | MB_ICONINFORMATION);
}
