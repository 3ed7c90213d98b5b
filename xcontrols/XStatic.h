#pragma once
// Static texts drawn see-through over the dialog's gradient, in the control's
// own font, laid out by the static's style bits. Picture statics (icons,
// bitmaps) keep the system's drawing.
#include "xcontrols/XWnd.h"
#include <cstdint>

class QPainter;

class XStatic : public XWnd {
    Q_OBJECT
public:
    XStatic() = default;
    // True when a static of this style draws its own text here (not a
    // picture static).
    static bool DrawsText(std::uint32_t style);
    // Qt text flags for the style's low 16 bits.
    static int TextFlags(std::uint32_t style);
    // Draws text into rect with the style's flags.
    static void DrawText(QPainter& p, const QRect& rect, const QString& text, std::uint32_t style);

protected:
    bool WindowProc(QEvent* event) override;
};
