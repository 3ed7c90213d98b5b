#include "QUOR/KeyboardStyle.h"
#include <QPainter>
#include <QPen>
#include <QStyleOptionButton>

CKeyboardStyle::CKeyboardStyle(QStyle* base) : QProxyStyle(base) {}

QRect CKeyboardStyle::FocusFrameRect(const QRect& rect)
{
    // Inside the button's own border, clear of the caption.
    return rect.adjusted(3, 3, -3, -3);
}

void CKeyboardStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    QRect frame;
    if (element == CE_PushButton && (option->state & State_HasFocus)) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button || (button->features & QStyleOptionButton::Flat)) return;
        frame = FocusFrameRect(option->rect);
    } else if (element == CE_MenuBarItem && (option->state & State_Selected) && !(option->state & State_Sunken) &&
               widget && widget->hasFocus()) {
        // The bar reached by Alt or the arrows with no menu open: the title
        // the keys stand on (a title under the mouse alone shows nothing).
        frame = option->rect;
    } else {
        return;
    }
    if (frame.width() <= 2 * kFocusFrameWidth || frame.height() <= 2 * kFocusFrameWidth) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Drawn inside the rectangle: a pen of width w on a rectangle shrunk by w/2.
    QPen pen(option->palette.color(QPalette::Active, QPalette::Highlight), kFocusFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const qreal half = kFocusFrameWidth / 2.0;
    painter->drawRect(QRectF(frame).adjusted(half, half, -half, -half));
    painter->restore();
}

int CKeyboardStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const
{
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
