#pragma once
// Group boxes drawn over the dialog's gradient: an etched (or flat) frame
// open where the caption stands, the caption in the parent's font.
#include "xcontrols/XWnd.h"

class QPainter;

class XGroupBox : public XWnd {
    Q_OBJECT
public:
    XGroupBox() = default;
    // Paints the group box w into p.
    static void Paint(QPainter& p, QWidget* w);

protected:
    bool WindowProc(QEvent* event) override;
};
