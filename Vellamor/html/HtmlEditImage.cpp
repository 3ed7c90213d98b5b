#include "Vellamor/html/HtmlEditImage.h"
#include "Vellamor/widgets/DialogFrame.h"
#include <QComboBox>
#include <QFileDialog>

const std::vector<HtmlChoice>& CHTMLEditImage::Alignments()
{
    static const std::vector<HtmlChoice> table = {
        {"", "image_alignment_not_set"},
        {"left", "image_alignment_left"},
        {"right", "image_alignment_right"},
        {"texttop", "image_alignment_texttop"},
        {"absmiddle", "image_alignment_absmiddle"},
        {"baseline", "image_alignment_baseline"},
        {"absbottom", "image_alignment_absbottom"},
        {"bottom", "image_alignment_bottom"},
        {"middle", "image_alignment_middle"},
        {"top", "image_alignment_top"},
    };
    return table;
}

XDialogTemplate CHTMLEditImage::Description()
{
    XDialogTemplate d = DialogFrame::Make("IDD_VELLAMOR_HTML_IMAGE", "image", 260, 170, DS_CENTER);
    const std::uint32_t edit = ES_AUTOHSCROLL | WS_TABSTOP;
    d.controls = {
        XT::LText(QStringLiteral("image_source"), -1, 7, 9, 60, 8),
        XT::EditText(kSource, 70, 7, 129, 12, edit),
        XT::PushButton(QStringLiteral("browse"), kBrowse, 203, 6, 50, 14, WS_TABSTOP),
        XT::LText(QStringLiteral("image_alternate"), -1, 7, 27, 60, 8),
        XT::EditText(kAlternate, 70, 25, 183, 12, edit),
        XT::GroupBox(QStringLiteral("image_layout"), -1, 7, 44, 120, 98),
        XT::LText(QStringLiteral("image_alignment"), -1, 13, 58, 50, 8),
        XT::ComboBox(kAlignment, 66, 56, 55, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        XT::LText(QStringLiteral("image_border"), -1, 13, 76, 50, 8),
        XT::EditText(kBorder, 66, 74, 55, 12, edit),
        XT::GroupBox(QStringLiteral("image_spacing"), -1, 133, 44, 120, 50),
        XT::LText(QStringLiteral("image_hspacing"), -1, 139, 58, 62, 8),
        XT::EditText(kHorizontalSpace, 204, 56, 43, 12, edit),
        XT::LText(QStringLiteral("image_vspacing"), -1, 139, 76, 62, 8),
        XT::EditText(kVerticalSpace, 204, 74, 43, 12, edit),
        XT::GroupBox(QStringLiteral("image_sizes"), -1, 133, 96, 120, 46),
        XT::LText(QStringLiteral("image_width"), -1, 139, 108, 50, 8),
        XT::EditText(kWidth, 192, 106, 55, 12, edit),
        XT::LText(QStringLiteral("image_height"), -1, 139, 124, 50, 8),
        XT::EditText(kHeight, 192, 122, 55, 12, edit),
    };
    DialogFrame::AddOkCancel(d, 150);
    return d;
}

CHTMLEditImage::CHTMLEditImage(QWidget* owner) : XDialog(Description(), owner) {}

void CHTMLEditImage::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, kSource, source);
    DDX_Text(dx, kAlternate, alternate);
    DDX_Text(dx, kBorder, border);
    DDX_Text(dx, kHorizontalSpace, horizontalSpace);
    DDX_Text(dx, kVerticalSpace, verticalSpace);
    DDX_Text(dx, kWidth, width);
    DDX_Text(dx, kHeight, height);
}

bool CHTMLEditImage::OnInitDialog()
{
    // A value the table lacks shows as no choice (and is kept on OK).
    if (auto* align = Item<QComboBox>(kAlignment))
        align->setCurrentIndex(HtmlChoices::Fill(align, Alignments(), alignment));
    return XDialog::OnInitDialog();
}

bool CHTMLEditImage::OnCommand(int id, int code, QWidget* control)
{
    if (id == kBrowse && code == BN_CLICKED) {
        Browse();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

void CHTMLEditImage::Browse()
{
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (ModalSeam::ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    UpdateData(true);
    source = dialog.selectedFiles().front();
    UpdateData(false);
}

void CHTMLEditImage::OnOK()
{
    if (const auto* align = Item<QComboBox>(kAlignment); align && align->currentIndex() >= 0)
        alignment = align->currentData().toString();
    XDialog::OnOK();
}
