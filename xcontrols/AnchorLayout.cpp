#include "xcontrols/AnchorLayout.h"

void AnchorLayout::Add(QWidget* dialog, QWidget* control, unsigned flags)
{
    if (!dialog || !control) return;
    const QPoint topLeft = control->mapTo(dialog, QPoint(0, 0));
    m_items.append(AnchorItem{control, QRect(topLeft, control->size()), flags});
    // The client area: the frame's decorations come only when the window is
    // first shown, which changes no control's place.
    m_reference = dialog->geometry();
}

void AnchorLayout::Resize(QWidget* dialog)
{
    if (!dialog) return;
    const QRect now = dialog->geometry();
    const int dW = now.width() - m_reference.width();
    const int dH = now.height() - m_reference.height();
    for (const AnchorItem& item : m_items) {
        if (!item.control) continue;
        const int L = item.rect.left(), T = item.rect.top();
        const int W = item.rect.width(), H = item.rect.height();
        const int R = L + W, B = T + H;
        int left = L, top = T;
        int right = (item.flags & AnchorItem::FollowRight) ? R + dW : R;
        int bottom = (item.flags & AnchorItem::FollowBottom) ? B + dH : B;
        if (!(item.flags & AnchorItem::KeepLeft)) left = right - W;
        if (!(item.flags & AnchorItem::FollowRight)) right = left + W;
        if (!(item.flags & AnchorItem::KeepTop)) top = bottom - H;
        if (!(item.flags & AnchorItem::FollowBottom)) bottom = top + H;
        // The control's parent may be a frame inside the dialog.
        QPoint place(left, top);
        if (QWidget* parent = item.control->parentWidget(); parent && parent != dialog)
            place = parent->mapFrom(dialog, place);
        item.control->setGeometry(QRect(place, QSize(right - left, bottom - top)));
    }
    dialog->update();
}
