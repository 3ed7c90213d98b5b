/*
 * Builds the dialog from a template, puts the preview in the place of a static control and keeps
 * the layout in step with the window's size. OnInitDialog records the opening geometry, and
 * Relayout computes from those records instead of the current positions, so repeated resizing adds
 * up no error. The preview's wanted size must be set before the dialog opens, because OnInitDialog
 * reads it to choose the dialog's size.
 */
#include "Vellamor/controls/ResizeImageDlg.h"
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>

XDialogTemplate ResizeImageDlg::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_RESIZE_IMAGE"), QStringLiteral("image_crop"), 318, 180,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT);
    d.controls << XT::LText(QStringLiteral("Static"), kPreviewId, 7, 7, 304, 146, SS_NOTIFY);
    d.controls << XT::AutoCheckBox(QStringLiteral("preview"), kPreviewOnlyId, 7, 153, 93, 10);
    d.controls << XT::DefPushButton(QStringLiteral("ok"), IDOK, 205, 159, 50, 14);
    d.controls << XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 261, 159, 50, 14);
    d.controls << XT::LText(QStringLiteral("image_crop_help"), kHelpId, 7, 165, 192, 8);
    return d;
}

ResizeImageDlg::ResizeImageDlg(QWidget* parentWidget) : XDialog(Description(), parentWidget)
{
    preview.setParent(this);
    preview.hide();
}

ResizeImageDlg::~ResizeImageDlg()
{
    // The preview is a member: it leaves the dialog before the dialog's
    // destructor would delete its children.
    preview.setParent(nullptr);
}

bool ResizeImageDlg::OnInitDialog()
{
    XDialog::OnInitDialog();
    auto geometryOf = [this](int id) {
        const QWidget* w = GetDlgItem(id);
        return w ? w->geometry() : QRect();
    };
    m_client = rect();
    m_ok = geometryOf(IDOK);
    m_cancel = geometryOf(IDCANCEL);
    m_preview = geometryOf(kPreviewId);
    m_check = geometryOf(kPreviewOnlyId);
    m_help = geometryOf(kHelpId);
    // The preview takes the static's place and draws instead of it.
    if (QWidget* placeholder = GetDlgItem(kPreviewId)) placeholder->hide();
    preview.setGeometry(m_preview);
    preview.show();
    preview.setFocus(Qt::OtherFocusReason);
    CheckDlgButton(kPreviewOnlyId, preview.previewOnly ? 1 : 0);
    // Set once the records are complete and before resize below, whose event may call Relayout at
    // once.
    m_laidOut = true;

    int cx = m_client.width();
    int cy = m_client.height();
    const int w = preview.wantedWidth;
    const int h = preview.wantedHeight;
    if (w > m_preview.width() || h > m_preview.height()) {
        // Twice the margin leaves room around the frame. With a client width of 640, a preview of
        // 600 and a wanted 1000, cx is 1000 + 2 * 40 = 1080; the preview grows by 440 to 1040,
        // leaving 20 on each side.
        cx = std::max(cx, w + 2 * (m_client.width() - m_preview.width()));
        cy = std::max(cy, h + 2 * (m_client.height() - m_preview.height()));
        resize(cx, cy);
        if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(cx / 2, cy / 2));
    }
    // A hidden dialog hears of its new size only when it shows: lay out now.
    Relayout(cx, cy);
    return false;  // the focus is on the preview
}

void ResizeImageDlg::Relayout(int cx, int cy)
{
    if (!m_laidOut) return;
    // Growth since opening, negative for a smaller window. OK and Cancel follow the bottom right
    // corner, the check box and help text the bottom edge, and the preview stretches.
    const int dx = cx - m_client.width();
    const int dy = cy - m_client.height();
    auto place = [this](int id, const QRect& r) {
        if (QWidget* w = GetDlgItem(id)) w->setGeometry(r);
    };
    place(IDOK, m_ok.translated(dx, dy));
    place(IDCANCEL, m_cancel.translated(dx, dy));
    place(kPreviewOnlyId, m_check.translated(0, dy));
    place(kHelpId, m_help.translated(0, dy));
    preview.setGeometry(m_preview.adjusted(0, 0, dx, dy));
    // Must follow setGeometry, since the frame is centred from the preview's current size.
    preview.CenterFrame();
    update();
}

void ResizeImageDlg::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    Relayout(event->size().width(), event->size().height());
}

bool ResizeImageDlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == kPreviewOnlyId && code == BN_CLICKED) {
        preview.previewOnly = IsDlgButtonChecked(kPreviewOnlyId) != 0;
        // A repaint is enough: position and zoom stay as the user left them.
        preview.update();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}
