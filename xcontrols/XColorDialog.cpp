/*
 * Runs Qt's own colour dialog from a COLORREF start value and turns its result into IDOK or
 * IDCANCEL.
 */
#include "xcontrols/XColorDialog.h"
#include "xcontrols/ModalSeam.h"

XColorDialog::XColorDialog(COLORREF initial, QWidget* parent) : QColorDialog(parent), initialColour(initial)
{
    setOption(QColorDialog::DontUseNativeDialog, true);
    setObjectName(QStringLiteral("XColorDialog"));
}

bool XColorDialog::OnInitDialog()
{
    if (initialColour != 1) setCurrentColor(ToQColor(initialColour));
    return true;
}

int XColorDialog::DoModal()
{
    OnInitDialog();
    setResult(0);
    const int r = ModalSeam::ExecDialog(this);
    // A plain run answers QDialog's codes; callers compare with IDOK.
    return r == QDialog::Accepted ? IDOK : (r == QDialog::Rejected ? IDCANCEL : r);
}

COLORREF XColorDialog::GetColor() const
{
    // Qt has a valid selected colour only after acceptance; before that, or after a cancel, the
    // current colour is the answer.
    const QColor c = selectedColor().isValid() ? selectedColor() : currentColor();
    return FromQColor(c);
}
