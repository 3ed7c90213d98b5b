/*
 * Makes the attached widget's background see-through and keeps it so when a later palette change
 * turns filling back on.
 */
#include "xcontrols/XCheckBox.h"
#include <QEvent>
#include <QPalette>

void XCheckBox::PreSubclassWindow()
{
    QWidget* w = GetSafeHwnd();
    w->setAutoFillBackground(false);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::transparent);
    w->setPalette(pal);
}

bool XCheckBox::WindowProc(QEvent* event)
{
    // A palette change from outside brings back an opaque background.
    if (event->type() == QEvent::PaletteChange) {
        // A flag that is already off is left alone.
        if (QWidget* w = GetSafeHwnd(); w && w->autoFillBackground()) w->setAutoFillBackground(false);
    }
    return false;
}
