#pragma once
// The host's main window: an MDI frame over the connection windows that Main
// supplies, with the menu bar and the "Standard" toolbar, the tab strip over
// the connection windows, the one-second timer, the close protocol, the link
// hand-over, the autostart switch, Ctrl+Tab between connection windows and
// the queue of tray messages.
//
// Commands keep their numbers. A command goes first to the active connection
// window, then to the frame (the frame's own commands); a connection window
// takes part through invokable methods on the widget Main's factory made:
//   bool OnCommand(int id)                       true = handled
//   bool OnUpdateCommand(int id, QAction* ui)    true = it set ui's state
//   bool TakeLink(const QString& text)           link hand-over, true = taken
// and refuses to close in its closeEvent.
#include "SystemRecords.h"
#include "TabWorkspace.h"
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>

class CQUORApp;
class QMenu;
class QAction;
class QToolBar;
class QSystemTrayIcon;
struct ChildFrameInfo;

namespace HostCommand {
enum : int {
    NewConnectionKey = 57600,  // Ctrl+N: only while no connection window is open
    NewConnection = 57613,
    CloseConnection = 57602,
    LanguageRussian = 32775,
    LanguageEnglish = 32776,
    StartAutomatically = 32889,
    Quit = 57665,
    Help = 57670,
    About = 57664,
    DocumentInsert = 32779,
    FolderInsert = 32780,
    DocumentInsertType = 32783,
    Cut = 57635,
    Copy = 57634,
    Paste = 57637,
    Undo = 57643,
    Redo = 57644,
    DocumentPublish = 32785,
    DocumentProperties = 32794,
    Edit = 32790,
    DocumentMove = 178,
    SystemLogs = 32778,
    NextPane = 57680,
    PreviousPane = 57681,
};
}  // namespace HostCommand

// The MDI area of the frame. Ctrl+Tab belongs to the frame, so the area's
// own window switching on that key is left out.
class CMdiClient : public QMdiArea {
    Q_OBJECT
public:
    using QMdiArea::QMdiArea;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CQUORApp* app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The program's icon (window, task bar).
    static QIcon AppIcon();

    QMdiArea* MdiClient() const { return m_mdi; }
    // The widget under the bars that holds the strip and the MDI area.
    QWidget* ClientArea() const { return m_clientArea; }
    CTabClientWnd& TabClient() { return *m_tabClient; }
    // Places the strip and the MDI area in the client area.
    void RecalcLayout();

    // The open connection windows, or -1 without an MDI client.
    int GetActiveSessions() const;
    // A second instance's parameter tree: taken when it holds a link with a
    // host and one of the connection windows takes it.
    bool AcceptHandOver(const QString& text);
    // Makes a connection window through Main's factory and shows it.
    QWidget* CreateConnectionWindow(const ChildFrameInfo& info);

    // Commands: the action of a command number (null when the frame has none),
    // routing (false when disabled or nobody handled it) and the update of
    // every command's state.
    QAction* CommandAction(int id) const;
    bool OnCommand(int id);
    void UpdateCommands();

    // The profile section "CommandBars": bar layout and the buttons the user hid.
    void SaveBarState();
    void LoadBarState();

    // The one-second timer (shorter in tests).
    std::chrono::milliseconds TimerInterval() const { return m_timer.intervalAsDuration(); }
    void SetTimerInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }

    // From any thread: queued for display on the GUI thread.
    void AddTrayMessage(const TrayMessageRecord& record);
    // Messages shown and not yet read, by id.
    QList<int> ShownTrayMessages() const;

    // Item 0 of menu goes to the end of the menu bar.
    void AddMenuItem(QMenu* menu);
    // Hides or shows a toolbar action of this window for a module; false when
    // it is not on one. The user's own choice (CustomizeToolbar) stays apart.
    bool HideToolbarIcon(QAction* action, bool hide);
    // Lets the user choose which toolbar buttons are shown.
    void CustomizeToolbar();
    QToolBar* StandardToolbar() const { return m_toolbar; }
    QAction* NewConnectionAction() const { return CommandAction(HostCommand::NewConnectionKey); }

signals:
    // A timer tick while no connection window is open: the moment a pending
    // client update may be applied.
    void idleWithoutConnections();

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString T(const QString& key) const;
    void BuildBars();
    QAction* MakeCommand(int id, const QString& key, const QString& icon = QString());
    void UpdateCommand(QAction* action);
    bool HandleOwnCommand(int id);
    QWidget* ActiveConnectionWindow() const;
    void OnTimer();
    void ShowQueuedTrayMessage(int key);
    void ShowAbout();
    // Ctrl+Tab: the connection windows by last use, newest first.
    QList<QMdiSubWindow*> WindowOrder() const;
    void SwitchConnectionWindow(bool backwards);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void LeaveKeysToTheFrame(QMdiSubWindow* window) const;
    static void SetHideFlag(QAction* action, int flag, bool on);

    CQUORApp* m_app;
    QWidget* m_clientArea = nullptr;
    CMdiClient* m_mdi = nullptr;
    std::unique_ptr<CTabClientWnd> m_tabClient;
    QToolBar* m_toolbar = nullptr;
    QMap<int, QList<QAction*>> m_commands;  // menu, toolbar and key actions of each command
    QTimer m_timer;
    QSystemTrayIcon* m_tray = nullptr;

    // Ctrl+Tab: windows by last use, the order when the sequence began, and
    // whether the next Tab begins a new sequence.
    QList<QPointer<QMdiSubWindow>> m_order;
    QList<QPointer<QMdiSubWindow>> m_sequence;
    bool m_newSequence = true;

    mutable std::mutex m_trayLock;                 // guards m_pendingTray
    std::map<int, TrayMessageRecord> m_pendingTray;  // written from any thread
    std::map<int, TrayMessageRecord> m_shownTray;    // GUI thread
};
