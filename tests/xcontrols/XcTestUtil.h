#pragma once
// Small helpers for the dialog library's tests: rendering widgets into images
// and reading pixels, sending input events straight to a widget.
#include "xcontrols/WinStyles.h"
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

inline QImage Render(QWidget* w)
{
    QImage img(w->size(), QImage::Format_RGB32);
    img.fill(QColor(1, 2, 3));
    w->render(&img);
    return img;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "RGB(" << c.r << "," << c.g << "," << c.b << ")";
}
inline Rgb At(const QImage& img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return Rgb{c.red(), c.green(), c.blue()};
}

// Columns [from, to) of rows [top, bottom) that hold a pixel darker than
// the threshold in every channel ("ink" of text drawn on a light face).
inline QRect InkBox(const QImage& img, const QRect& area, int threshold = 140)
{
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < threshold && c.green() < threshold && c.blue() < threshold) {
                l = qMin(l, x);
                t = qMin(t, y);
                r = qMax(r, x);
                b = qMax(b, y);
            }
        }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void SendKey(QWidget* w, QEvent::Type type, int key, const QString& text = QString())
{
    QKeyEvent e(type, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}

inline void TypeKey(QWidget* w, int key, const QString& text = QString())
{
    SendKey(w, QEvent::KeyPress, key, text);
    SendKey(w, QEvent::KeyRelease, key, text);
}

// Shows a window and makes it the active one, so focus can be given.
inline void ShowActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QCoreApplication::processEvents();
}
