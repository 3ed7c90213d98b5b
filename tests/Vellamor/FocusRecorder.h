#pragma once
// Records the last focus a widget took, and its reason: installed on one
// widget, or on the application to see every widget's.
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QWidget>

class FocusRecorder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window's own focus events are no widget's.
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            ++taken;
            widget = watched;
            reason = static_cast<QFocusEvent*>(event)->reason();
        }
        return false;
    }

    // Gives w the focus for reason, recording where it goes on to.
    void Give(QWidget* w, Qt::FocusReason why)
    {
        QCoreApplication::instance()->installEventFilter(this);
        w->setFocus(why);
        QCoreApplication::instance()->removeEventFilter(this);
    }

    int taken = 0;
    QObject* widget = nullptr;
    Qt::FocusReason reason = Qt::NoFocusReason;
};
