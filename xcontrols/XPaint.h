#pragma once
// Drawing helpers with the system's conventions: rectangles as left, top,
// right, bottom with right and bottom outside; lines from a point to a point
// leave out their last pixel.
#include <QColor>
#include <QImage>
#include <QPoint>

class QPainter;

namespace XPaint {
// A linear gradient over [l, r) x [t, b): vertical (top to bottom) or
// horizontal (left to right); the first row or column has c1, the last c2.
void FillGradient(QPainter& p, int l, int t, int r, int b, const QColor& c1, const QColor& c2, bool vertical);
// A gradient strip that runs along its longer side: vertical when at least
// as tall as wide.
void FillStrip(QPainter& p, int l, int t, int r, int b, const QColor& c1, const QColor& c2);

// Pen drawing on an image: MoveTo/LineTo like the system's (the end point is
// not drawn; the next line starts there).
class Pen {
public:
    explicit Pen(QImage& image) : m_image(image) {}
    void SetColour(const QColor& c) { m_colour = c.rgb(); }
    void MoveTo(int x, int y) { m_at = QPoint(x, y); }
    void LineTo(int x, int y);
    QPoint Position() const { return m_at; }

private:
    void Plot(int x, int y);
    QImage& m_image;
    QRgb m_colour = 0xFF000000u;
    QPoint m_at;
};
}  // namespace XPaint
