#pragma once
// Check boxes and radio buttons over the dialog's gradient: their background
// is see-through, so the gradient shows behind their text.
#include "xcontrols/XWnd.h"

class XCheckBox : public XWnd {
    Q_OBJECT
public:
    XCheckBox() = default;

protected:
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;
};
