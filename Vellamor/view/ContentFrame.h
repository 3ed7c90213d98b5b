#pragma once
// The editor's window: a widget its creator puts into an MDI sub-window (the
// host) or a window of its own. It holds one editor view filling it, takes a
// bus handle under which the owner addresses the editor and the view reports,
// closes on Esc, saves and closes on Ctrl+Enter, and closes only once the
// owner has accepted the editor's exit (the may-close flag).
#include "bus/DataStruct.h"
#include <QPointer>
#include <QWidget>

class CContentView;
class QAction;

class CContentFrame : public QWidget {
    Q_OBJECT
public:
    // The menu command "connection_close".
    static constexpr int kCloseCommand = 57602;
    // The command id that also means "save and close".
    static constexpr unsigned kSaveAndCloseWord = 0x000AEC0E;

    explicit CContentFrame(QWidget* parent = nullptr);
    ~CContentFrame() override;

    // Menu commands from the host while this window is active: true = handled.
    Q_INVOKABLE bool OnCommand(int id);
    // The state of a host menu command (the edit commands): true = set here.
    Q_INVOKABLE bool OnUpdateCommand(int id, QAction* action);

    // Closes the window (its MDI sub-window when it has one) from the event
    // loop, as a posted close does.
    void PostClose();
    void SaveAndClose();

    CContentView* view = nullptr;
    BusHandle ownHandle = 0;
    int mayClose = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const QEvent* m_seenKey = nullptr;
    QPointer<QWidget> m_seenTarget;
};
