#pragma once
// The host's main window: an MDI frame over the connection windows that Main
// supplies, with the menu bar and the "Standard" toolbar, the tab strip over
// the connection windows, the one-second timer, the close protocol, the link
// hand-over, the autostart switch, Ctrl+Tab between connection windows, and
// Ctrl+PgUp/PgDn along the tab strip, and the tray messages with the
// notification-area icon (MainFrameTray.cpp).
//
// Commands keep their numbers. A command goes first to the active connection
// window, then to the frame (the frame's own commands); a connection window
// takes part through invokable methods on the widget Main's factory made:
//   bool OnCommand(int id)                       true = handled
//   bool OnUpdateCommand(int id, QAction* ui)    true = it set ui's state; a
//                                                document command it leaves is off
//   bool TakeLink(const QString& text)           link hand-over, true = taken
// and refuses to close in its closeEvent.
#include "bus/SystemRecords.h"
#include "QUOR/TabWorkspace.h"
#include "QUOR/TrayPopup.h"
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class CDesktopNotifications;
class CQUORApp;
class QDBusConnection;
class QMenu;
class QAction;
class QToolBar;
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
// Ctrl+N is the connection window's "new document" (57600): a new
// connection beside the open ones has a key of its own, shown in "system".
inline constexpr QKeyCombination kSecondConnectionKey = Qt::CTRL | Qt::SHIFT | Qt::Key_N;
}  // namespace HostCommand

// The MDI area of the frame. Ctrl+Tab belongs to the frame, so the area's
// own window switching on that key is left out.
class CMdiClient : public QMdiArea {
    Q_OBJECT
public:
    using QMdiArea::QMdiArea;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The frame becomes active again (a dialog or box has gone): the focus
    // goes back into the connection window that was in front.
    void KeepFocusInCurrentWindow();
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
    // A window another module made for a connection (an editor): a sub-window
    // like a connection window's, not counted as a connection.
    bool AddChildWindow(QWidget* window);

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

    // Tray messages. From any thread: queued for display on the GUI thread,
    // where each becomes a desktop notification, or a popup of ours where the
    // desktop has no notification service. A message counts as read only
    // once the user has seen it: clicked, or its notification or popup gone.
    void AddTrayMessage(const TrayMessageRecord& record);
    // The bus whose notification service shows the messages (the session
    // bus unless a test gives another; a bus not connected: popups only).
    void SetNotificationBus(const QDBusConnection& bus);
    // The notifications (made on the first message; null while none was asked for).
    CDesktopNotifications* DesktopNotifications() const { return m_notifications; }
    // Messages the desktop was asked to show, or shows, by id.
    QList<int> NotifiedTrayMessages() const { return m_notifiedRecords.keys(); }
    // Messages shown and not yet read, by id.
    QList<int> ShownTrayMessages() const;
    // The popups on screen, in the order they were opened.
    QList<CTrayPopup*> TrayPopups() const { return m_openPopups; }
    // The message a popup shows (null for a popup of someone else).
    const TrayMessageRecord* TrayPopupRecord(CTrayPopup* popup) const;
    // How long popups fade and stay (shorter in tests).
    void SetTrayPopupTiming(const TrayPopupTiming& timing) { m_popupTiming = timing; }
    TrayPopupTiming PopupTiming() const { return m_popupTiming; }
    // The last place the user dragged a popup to (its bottom-right corner), or -1, -1.
    QPoint LastDraggedPopupPosition() const { return m_lastDragged; }

    // The notification-area icon: present while messages are shown and not
    // read, or while the window is hidden in the notification area. Without
    // a notification area on the desktop there is no icon and minimising
    // never hides the window; tests may decide either way.
    void SetSystemTrayAvailable(std::optional<bool> available) { m_trayAvailable = available; }
    bool SystemTrayAvailable() const;
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    bool TrayIconShown() const;
    bool IsHiddenInTray() const { return m_hiddenInTray; }
    // Back from the notification area, before a close that may ask the user.
    void RestoreForQuestions()
    {
        if (m_hiddenInTray) RestoreFromTray();
    }
    // What the icon hears. The desktop tells no mouse movement over an icon:
    // a single click stands for it (MouseMove), and it also brings a hidden
    // or minimised window back.
    enum class TrayIconEvent { MouseMove, DoubleClick, RightButton };
    void OnTrayIconEvent(TrayIconEvent event);
    // The icon's menu (right button): "Restore", the connection windows,
    // "Mark all as read" while messages are shown, "Quit"; filled anew.
    QMenu* TrayMenu();
    // The sub-windows that hold connection windows (not editors), in the order they were made.
    QList<QMdiSubWindow*> ConnectionSubWindows() const;
    // "messages_mark_all_read": every shown message counts as read.
    void MarkAllTrayMessagesRead();

    // The active connection window's own menus on the menu bar, between
    // "system" and "help" (empty while none is active or it has none).
    QList<QMenu*> WindowMenus() const;

    // Item 0 of menu goes to the end of the menu bar.
    void AddMenuItem(QMenu* menu);
    // Hides or shows a toolbar action of this window for a module; false when
    // it is not on one. The user's own choice (CustomizeToolbar) stays apart.
    bool HideToolbarIcon(QAction* action, bool hide);
    // Lets the user choose which toolbar buttons are shown.
    void CustomizeToolbar();
    QToolBar* StandardToolbar() const { return m_toolbar; }
    QAction* NewConnectionAction() const { return CommandAction(HostCommand::NewConnectionKey); }
    // F10: the menu bar's first menu opens, for the arrows to go on from.
    void OpenMenuBar();

signals:
    // A timer tick while no connection window is open: the moment a pending
    // client update may be applied.
    void idleWithoutConnections();
    // The window closed for good (every connection window closed, the bars saved): the
    // program ends now.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A sub-window for w: opened maximised and made the active one.
    void AddSubWindow(QWidget* w);
    // Closes the sub-windows of one kind (the connections' own windows, or
    // the connection windows) in the order they were made; false at the
    // first one that stays open, leaving the others as they are.
    bool CloseSubWindows(bool childWindows);
    QString T(const QString& key) const;
    void BuildBars();
    QAction* MakeCommand(int id, const QString& key, const QString& icon = QString());
    void UpdateCommand(QAction* action);
    bool HandleOwnCommand(int id);
    QWidget* ActiveConnectionWindow() const;
    void OnTimer();
    void ShowQueuedTrayMessage(int key);
    // A message to the user: a desktop notification, else a popup of ours.
    void ShowTrayPopup(const TrayMessageRecord& record);
    void ShowOwnPopup(const TrayMessageRecord& record);
    // Whether a notification or popup shows that message now (or is asked for).
    bool TrayMessageOnScreen(int id) const;
    CDesktopNotifications* Notifications();
    void ConnectNotifications();
    void OnNotificationRefused(int id);
    void OnNotificationClicked(int id);
    void OnNotificationClosed(int id);
    void ReleaseOnScreenAction(const QString& action);
    // The message of a notification that went (or never came), no longer on the screen.
    std::optional<TrayMessageRecord> TakeNotifiedRecord(int id);
    void OnTrayPopupItemClicked(CTrayPopup* popup, int itemId);
    void OnTrayPopupClosed(CTrayPopup* popup);
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void ShowTrayIcon();
    void RemoveTrayIconWhenUnused();
    bool MinimizeToTrayWanted() const;
    // False when no icon could be shown: the window stays.
    bool MinimizeToTray();
    void KeepAWayBack();
    void RestoreFromTray();
    void DeleteTrayPopups();
    void FillTrayMenu();
    void ShowAbout();
    // Ctrl+Tab: the connection windows by last use, newest first.
    QList<QMdiSubWindow*> WindowOrder() const;
    void SwitchConnectionWindow(bool backwards);
    // Ctrl+PgDn / Ctrl+PgUp: the window of the next / previous tab of the strip.
    void StepAlongTheStrip(bool forwards);
    void OnSubWindowActivated(QMdiSubWindow* window);
    // Puts the menus of the current sub-window's widget on the menu bar in
    // place of those shown before.
    void ShowWindowMenus();
    // Routes a window menu's items to OnCommand, once per item.
    void RouteWindowMenu(QMenu* menu);
    void UpdateWindowMenu(QMenu* menu);
    // The frame's actions of command id and the window menus' items of it.
    QList<QAction*> ActionsOf(int id) const;
    void LeaveKeysToTheFrame(QMdiSubWindow* window) const;
    static void SetHideFlag(QAction* action, int flag, bool on);

    CQUORApp* m_app;
    QWidget* m_clientArea = nullptr;
    CMdiClient* m_mdi = nullptr;
    std::unique_ptr<CTabClientWnd> m_tabClient;
    QToolBar* m_toolbar = nullptr;
    QMap<int, QList<QAction*>> m_commands;  // menu, toolbar and key actions of each command
    QMenu* m_helpMenu = nullptr;
    QList<QPointer<QMenu>> m_windowMenus;  // the active connection window's menus on the bar
    QTimer m_timer;
    QSystemTrayIcon* m_tray = nullptr;

    // Ctrl+Tab: windows by last use, the order when the sequence began, and
    // whether the next Tab begins a new sequence.
    QList<QPointer<QMdiSubWindow>> m_order;
    QList<QPointer<QMdiSubWindow>> m_sequence;
    bool m_newSequence = true;

    mutable std::mutex m_trayLock;                   // guards m_pendingTray
    std::map<int, TrayMessageRecord> m_pendingTray;  // written from any thread
    // Everything below: GUI thread only.
    std::map<int, TrayMessageRecord> m_shownTray;  // shown and not yet read, by id
    QMap<CTrayPopup*, TrayMessageRecord> m_popupRecords;
    QHash<QString, int> m_onScreenActions;  // action → popups on screen showing it
    QList<CTrayPopup*> m_openPopups;        // in the order they were opened
    CDesktopNotifications* m_notifications = nullptr;
    QMap<int, TrayMessageRecord> m_notifiedRecords;  // id → message the desktop shows or was asked to
    QPoint m_lastDragged{-1, -1};
    TrayPopupTiming m_popupTiming;
    std::optional<bool> m_trayAvailable;
    bool m_hiddenInTray = false;
    QMenu* m_trayMenu = nullptr;  // the icon's menu, made when first asked for
};
