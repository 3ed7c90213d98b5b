#pragma once
// The image scaling dialog: the preview with its crop frame of the wanted
// size, a check box that shows only the frame's content, OK and Cancel. The
// dialog grows to hold a frame larger than its preview, and the preview
// grows with the dialog. The preview outlives the dialog's window: the file
// field reads the result from it after the run.
#include "Vellamor/controls/ResizeImage.h"
#include "xcontrols/XDialog.h"

class ResizeImageDlg : public XDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewId = 5049;
    static constexpr int kPreviewOnlyId = 5045;
    static constexpr int kHelpId = 5055;

    static XDialogTemplate Description();

    explicit ResizeImageDlg(QWidget* parent = nullptr);
    ~ResizeImageDlg() override;

    bool OnCommand(int id, int code, QWidget* control) override;
    // Places the controls for a client area of cx x cy and centres the frame.
    void Relayout(int cx, int cy);

    ResizeImage preview;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Client area and controls as the dialog opened.
    QRect m_client;
    QRect m_ok;
    QRect m_cancel;
    QRect m_preview;
    QRect m_check;
    QRect m_help;
    bool m_laidOut = false;
};
