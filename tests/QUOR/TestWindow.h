#pragma once
// A connection window for the main window's tests: it notes the commands and
// links that reach it, may refuse to close, and switches commands on or off
// through its update handler.
#include "QUOR/MainFrame.h"
#include <QAction>
#include <QCloseEvent>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QSet>
#include <QString>
#include <QWidget>
#include "xcontrols/ModalSeam.h"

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
        if (disabled.contains(id)) {
            ui->setEnabled(false);
            return true;
        }
        if (!handles.contains(id)) return false;
        ui->setEnabled(true);
        return true;
    }

    // The window's own menus, for the host's menu bar.
    Q_INVOKABLE QList<QMenu*> WindowMenus() { return menus; }

    QList<QMenu*> menus;       // owned by the window
    bool takes = false;        // takes every link offered
    bool refuseClose = false;  // stays open when asked to close
    // Asks "Save changes?" (yes, no, cancel) when asked to close, as an editor with unsaved
    // edits does; Cancel keeps it open.
    bool askOnClose = false;
    QSet<int> passOn;    // commands left to the frame
    QSet<int> disabled;  // commands its update switches off
    // Commands its update switches on (the document commands); the frame decides the rest.
    QSet<int> handles{HostCommand::DocumentInsert,
                      HostCommand::FolderInsert,
                      HostCommand::DocumentInsertType,
                      HostCommand::Cut,
                      HostCommand::Copy,
                      HostCommand::Paste,
                      HostCommand::Undo,
                      HostCommand::Redo,
                      HostCommand::DocumentPublish,
                      HostCommand::DocumentProperties,
                      HostCommand::Edit,
                      HostCommand::DocumentMove,
                      HostCommand::SystemLogs,
                      HostCommand::NextPane,
                      HostCommand::PreviousPane};
    QList<int> commands;  // commands that reached it
    // Links offered to any test window: (window name, text), in order.
    static inline QList<QPair<QString, QString>> offers;
    // Windows asked to close, by name, in order.
    static inline QStringList closeAsked;
    // The answers to "Save changes?", in order.
    static inline QList<int> answers;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        closeAsked << objectName();
        if (askOnClose) {
            answers << ModalSeam::MessageBox(this, QStringLiteral("Save changes?"), objectName(), MB_YESNOCANCEL);
            if (answers.last() == IDCANCEL) {
                event->ignore();
                return;
            }
        }
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};
