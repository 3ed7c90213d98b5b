#pragma once
// The colour dialog opened on a given colour (initialColour; the value 1
// means none: the dialog opens on its own default). Runs through the modal
// seam.
#include "xcontrols/XColour.h"
#include <QColorDialog>

class XColorDialog : public QColorDialog {
    Q_OBJECT
public:
    explicit XColorDialog(COLORREF initial = 1, QWidget* parent = nullptr);

    int DoModal();
    // The colour chosen (or shown, before the dialog ended) as 0x00BBGGRR.
    COLORREF GetColor() const;

    static COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

    COLORREF initialColour = 1;

protected:
    virtual bool OnInitDialog();
};
