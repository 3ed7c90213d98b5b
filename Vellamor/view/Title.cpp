/*
 * Holds a title, a picture, a font and colours, and paints them as one band. The setters store
 * their value and ask for a repaint; paintEvent fills the background first and draws the lines
 * last, so they lie over the picture and the text.
 */
#include "Vellamor/view/Title.h"
#include "xcontrols/XColour.h"
#include "xcontrols/XResources.h"
#include "xcontrols/XWin.h"
#include <QPainter>

CTitle::CTitle(QWidget* parent) : QWidget(parent)
{
    XWin::SetClassName(this, QStringLiteral("Static"));
    XWin::SetId(this, kId);
}

void CTitle::SetFonts(const QFont& font)
{
    titleFont = font;
    titleFont.setWeight(QFont::Bold);
    titleFont.setStyleStrategy(QFont::PreferAntialias);
    // A QFont has its size in pixels or in points, and the unit not in use reads -1, so the one in
    // use is doubled: 12 pixels become 24.
    if (font.pixelSize() > 0)
        titleFont.setPixelSize(font.pixelSize() * 2);
    else
        titleFont.setPointSizeF(font.pointSizeF() * 2);
    update();
}

void CTitle::SetBitmap(const QPixmap& bitmap)
{
    if (bitmap.isNull()) return;
    // A copy of our own: the sender keeps and may drop its picture.
    picture = bitmap.copy();
    update();
}

void CTitle::SetTitle(const QString& text)
{
    title = text;
    update();
}

void CTitle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    p.fillRect(rect(), ToQColor(backgroundColour));
    if (!picture.isNull()) {
        // Only the top-left 48 × 48 pixels show; magenta lets the band through.
        const QPixmap part = picture.copy(0, 0, std::min(48, picture.width()), std::min(48, picture.height()));
        // The picture covers x 8 to 55 at most, which leaves 16 pixels before the title at 72.
        p.drawPixmap(8, 0, XResources::WithTransparentColour(part, QColor(255, 0, 255)));
    }
    p.setFont(titleFont);
    p.setPen(ToQColor(textColour));
    p.drawText(TitleRect(W, H), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (topLineColour != 0) {
        p.setPen(ToQColor(topLineColour));
        p.drawLine(0, 0, W, 0);
    }
    if (bottomLineColour != 0) {
        p.setPen(ToQColor(bottomLineColour));
        // H - 1 is the last pixel row inside the widget.
        p.drawLine(0, H - 1, W, H - 1);
    }
}
