#pragma once
// The host's main window: an MDI frame over the connection windows that
// Main supplies, with the system and help menus, the "Standard" toolbar,
// the queue of tray messages and the answer to a link hand-over.
#include "SystemRecords.h"
#include <QMainWindow>
#include <QMap>
#include <map>
#include <mutex>

class CQUORApp;
class QMdiArea;
class QMenu;
class QAction;
class QToolBar;
class QSystemTrayIcon;
struct ChildFrameInfo;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CQUORApp* app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* MdiClient() const { return m_mdi; }
    // The open connection windows, or -1 without an MDI client.
    int GetActiveSessions() const;
    // A second instance's parameter tree: taken when it holds a link with a
    // host and one of the connection windows takes it.
    bool AcceptHandOver(const QString& text);
    // Makes a connection window through Main's factory and shows it.
    QWidget* CreateConnectionWindow(const ChildFrameInfo& info);

    // From any thread: queued for display on the GUI thread.
    void AddTrayMessage(const TrayMessageRecord& record);
    // Messages shown and not yet read, by id.
    QList<int> ShownTrayMessages() const;

    // Item 0 of menu goes to the end of the menu bar.
    void AddMenuItem(QMenu* menu);
    // Hides or shows a toolbar action of this window; false when it is not on one.
    bool HideToolbarIcon(QAction* action, bool hide);
    // Lets the user choose which toolbar buttons are shown.
    void CustomizeToolbar();
    QToolBar* StandardToolbar() const { return m_toolbar; }
    QAction* NewConnectionAction() const { return m_newConnection; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString T(const QString& key) const;
    void BuildMenus();
    void ShowQueuedTrayMessage(int key);
    void UpdateCommands();
    void ShowAbout();

    CQUORApp* m_app;
    QMdiArea* m_mdi = nullptr;
    QToolBar* m_toolbar = nullptr;
    QAction* m_newConnection = nullptr;
    QSystemTrayIcon* m_tray = nullptr;

    mutable std::mutex m_trayLock;                 // guards m_pendingTray
    std::map<int, TrayMessageRecord> m_pendingTray;  // written from any thread
    std::map<int, TrayMessageRecord> m_shownTray;    // GUI thread
};
