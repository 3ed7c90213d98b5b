#pragma once
// A connection window for the main window's tests: it notes the commands and
// links that reach it, may refuse to close, and may switch commands off.
#include <QAction>
#include <QCloseEvent>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QWidget>

class TestWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    Q_INVOKABLE bool TakeLink(const QString& text)
    {
        offers.append({objectName(), text});
        return takes;
    }
    Q_INVOKABLE bool OnCommand(int id)
    {
        commands << id;
        return !passOn.contains(id);
    }
    Q_INVOKABLE bool OnUpdateCommand(int id, QAction* ui)
    {
        if (!disabled.contains(id)) return false;
        ui->setEnabled(false);
        return true;
    }

    bool takes = false;        // takes every link offered
    bool refuseClose = false;  // stays open when asked to close
    QSet<int> passOn;          // commands left to the frame
    QSet<int> disabled;        // commands its update switches off
    QList<int> commands;       // commands that reached it
    // Links offered to any test window: (window name, text), in order.
    static inline QList<QPair<QString, QString>> offers;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};
