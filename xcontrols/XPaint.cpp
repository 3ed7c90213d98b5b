#include "xcontrols/XPaint.h"
#include <QPainter>
#include <cstdlib>

namespace XPaint {
namespace {
int Mix(int a, int b, int i, int n)
{
    if (n <= 1) return a;
    const int num = (b - a) * i;
    const int den = n - 1;
    // Rounded to the nearest, halves away from zero.
    return a + (num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den));
}
}  // namespace

void FillGradient(QPainter& p, int l, int t, int r, int b, const QColor& c1, const QColor& c2, bool vertical)
{
    if (r <= l || b <= t) return;
    const int n = vertical ? b - t : r - l;
    for (int i = 0; i < n; ++i) {
        const QColor c(Mix(c1.red(), c2.red(), i, n), Mix(c1.green(), c2.green(), i, n),
                       Mix(c1.blue(), c2.blue(), i, n));
        if (vertical)
            p.fillRect(QRect(l, t + i, r - l, 1), c);
        else
            p.fillRect(QRect(l + i, t, 1, b - t), c);
    }
}

void FillStrip(QPainter& p, int l, int t, int r, int b, const QColor& c1, const QColor& c2)
{
    FillGradient(p, l, t, r, b, c1, c2, (b - t) >= (r - l));
}

void Pen::Plot(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height()) return;
    m_image.setPixel(x, y, m_colour);
}

void Pen::LineTo(int x1, int y1)
{
    int x = m_at.x(), y = m_at.y();
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    while (!(x == x1 && y == y1)) {
        Plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    m_at = QPoint(x1, y1);
}
}  // namespace XPaint
