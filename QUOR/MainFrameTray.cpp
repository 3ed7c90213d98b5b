// The main window's tray messages and notification-area icon: the queue that
// any thread fills, the desktop's notifications or our popups on the GUI
// thread, what their clicks and their going report to the sender
// ("DeleteTrayMessage", "ClickTrayBalloon"), the icon's events and its menu
// (restore, the connections, quit), and minimising to the notification area.
#include "bus/BusGlue.h"
#include "QUOR/DesktopNotifications.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include "QUOR/TrayPopupPlace.h"
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QWindow>

namespace {
const QString kTrayTip = QStringLiteral("QUOR");
constexpr int kShownAgainAtMost = 100;  // popups a mouse move over the icon brings back

void SendToSender(std::uint64_t sender, const char16_t* command, QString* payload)
{
    DataStruct d = MakeCommand(QStringView(command));
    d.handle = sender;
    d.payload = payload;
    Bus::Send(sender, &d, nullptr);
}

void SendDelete(const TrayMessageRecord& r)
{
    QString id = QString::number(r.id);
    SendToSender(r.sender, u"DeleteTrayMessage", &id);
}

// A Wayland desktop places a program's windows itself: a popup stands only
// relative to a window of the program.
bool PlacedBesideOwner() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }
}  // namespace

// ---------------------------------------------------------------- the queue

void CMainFrame::AddTrayMessage(const TrayMessageRecord& record)
{
    int key = 0;
    {
        std::lock_guard lock(m_trayLock);
        do key = int(QRandomGenerator::global()->generate() & 0x7FFFFFFF);
        while (m_pendingTray.count(key));
        m_pendingTray[key] = record;
    }
    QMetaObject::invokeMethod(
        this, [this, key] { ShowQueuedTrayMessage(key); }, Qt::QueuedConnection);
}

void CMainFrame::ShowQueuedTrayMessage(int key)
{
    TrayMessageRecord r;
    {
        std::lock_guard lock(m_trayLock);
        auto it = m_pendingTray.find(key);
        if (it == m_pendingTray.end()) return;
        r = std::move(it->second);
        m_pendingTray.erase(it);
    }
    if (m_shownTray.count(r.id)) {
        // The server sends a message again until it hears it was read. A
        // repeat of one the user has not seen yet changes nothing (it counts
        // as read only once seen); one that found no room comes again.
        if (!TrayMessageOnScreen(r.id)) ShowTrayPopup(r);
    } else {
        ShowTrayPopup(r);
        m_shownTray[r.id] = r;
    }
    if (!m_shownTray.empty())
        ShowTrayIcon();
    else
        RemoveTrayIconWhenUnused();
}

QList<int> CMainFrame::ShownTrayMessages() const
{
    QList<int> ids;
    for (const auto& [id, r] : m_shownTray) ids << id;
    return ids;
}

const TrayMessageRecord* CMainFrame::TrayPopupRecord(CTrayPopup* popup) const
{
    const auto it = m_popupRecords.constFind(popup);
    return it == m_popupRecords.cend() ? nullptr : &*it;
}

// ---------------------------------------------------------------- popups

bool CMainFrame::TrayMessageOnScreen(int id) const
{
    if (m_notifiedRecords.contains(id)) return true;
    for (const TrayMessageRecord& r : m_popupRecords)
        if (r.id == id) return true;
    return false;
}

void CMainFrame::ShowTrayPopup(const TrayMessageRecord& record)
{
    if (CDesktopNotifications* notifications = Notifications()) {
        m_notifiedRecords.insert(record.id, record);
        ++m_onScreenActions[record.action];
        notifications->Show(record.id, record.title, record.text, T(QStringLiteral("message_open")));
        return;
    }
    ShowOwnPopup(record);
}

void CMainFrame::ShowOwnPopup(const TrayMessageRecord& record)
{
    TrayPopupSpace space;
    space.besideOwner = PlacedBesideOwner();
    if (isVisible() && !isMinimized() && m_clientArea)
        space.owner = QRect(m_clientArea->mapToGlobal(QPoint(0, 0)), m_clientArea->size());
    const QScreen* screen =
        space.besideOwner && space.owner.isValid() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) space.available = screen->availableGeometry();
    space.dragged = m_lastDragged;
    QList<QRect> open;
    for (const CTrayPopup* p : std::as_const(m_openPopups)) open << p->geometry();
    const std::optional<QRect> place = PlaceTrayPopup(space, QSize(CTrayPopup::kWidth, CTrayPopup::kHeight), open);
    // No room: the message stays shown and comes again on a mouse move over the icon.
    if (!place) return;
    auto* popup = new CTrayPopup(record.title, record.text, m_popupTiming);
    popup->move(place->topLeft());
    // The popup belongs to the main window: where windows cannot be placed
    // on the screen by the program, it stands relative to that window.
    if (space.owner.isValid() && windowHandle()) {
        popup->winId();
        popup->windowHandle()->setTransientParent(windowHandle());
    }
    connect(popup, &CTrayPopup::itemClicked, this, [this, popup](int id) { OnTrayPopupItemClicked(popup, id); });
    connect(popup, &CTrayPopup::closed, this, [this, popup] { OnTrayPopupClosed(popup); });
    connect(popup, &CTrayPopup::moved, this, [this, popup] { m_lastDragged = popup->Position(); });
    m_popupRecords.insert(popup, record);
    ++m_onScreenActions[record.action];
    m_openPopups.append(popup);
    popup->Popup();
}

void CMainFrame::OnTrayPopupItemClicked(CTrayPopup* popup, int itemId)
{
    const auto it = m_popupRecords.constFind(popup);
    if (it == m_popupRecords.cend()) return;
    TrayMessageRecord r = *it;
    // Read now, unless "mark all read" has reported it already.
    if (m_shownTray.erase(r.id)) SendDelete(r);
    popup->Close();
    if (itemId != CTrayPopup::kCloseItem) {
        if (m_hiddenInTray) RestoreFromTray();
        SendToSender(r.sender, u"ClickTrayBalloon", &r.action);
    }
    RemoveTrayIconWhenUnused();
}

void CMainFrame::OnTrayPopupClosed(CTrayPopup* popup)
{
    if (const auto it = m_popupRecords.find(popup); it != m_popupRecords.end()) {
        const TrayMessageRecord r = *it;
        // Gone from the screen, the message counts as read, unless a click
        // or "mark all read" has reported it already.
        if (m_shownTray.erase(r.id)) SendDelete(r);
        ReleaseOnScreenAction(r.action);
        m_popupRecords.erase(it);
    }
    m_openPopups.removeAll(popup);
    popup->disconnect(this);
    popup->deleteLater();  // it is still inside its own signal
    RemoveTrayIconWhenUnused();
}

// ---------------------------------------------------------------- desktop notifications

void CMainFrame::SetNotificationBus(const QDBusConnection& bus)
{
    delete m_notifications;
    m_notifications = new CDesktopNotifications(bus, this);
    ConnectNotifications();
}

CDesktopNotifications* CMainFrame::Notifications()
{
    if (!m_notifications) {
        m_notifications = new CDesktopNotifications(QDBusConnection::sessionBus(), this);
        ConnectNotifications();
    }
    return m_notifications->BusConnected() ? m_notifications : nullptr;
}

void CMainFrame::ConnectNotifications()
{
    connect(m_notifications, &CDesktopNotifications::refused, this, &CMainFrame::OnNotificationRefused);
    connect(m_notifications, &CDesktopNotifications::clicked, this, &CMainFrame::OnNotificationClicked);
    connect(m_notifications, &CDesktopNotifications::closed, this, &CMainFrame::OnNotificationClosed);
}

void CMainFrame::ReleaseOnScreenAction(const QString& action)
{
    if (--m_onScreenActions[action] <= 0) m_onScreenActions.remove(action);
}

std::optional<TrayMessageRecord> CMainFrame::TakeNotifiedRecord(int id)
{
    const auto it = m_notifiedRecords.find(id);
    if (it == m_notifiedRecords.end()) return std::nullopt;
    TrayMessageRecord r = *it;
    m_notifiedRecords.erase(it);
    ReleaseOnScreenAction(r.action);
    return r;
}

void CMainFrame::OnNotificationRefused(int id)
{
    // Nobody shows notifications here: our own popup does, unless the
    // message was marked read meanwhile.
    if (const std::optional<TrayMessageRecord> r = TakeNotifiedRecord(id); r && m_shownTray.count(id)) ShowOwnPopup(*r);
}

void CMainFrame::OnNotificationClicked(int id)
{
    std::optional<TrayMessageRecord> r = TakeNotifiedRecord(id);
    if (!r) return;
    // As a click on the popup's text: read, the window back from the
    // notification area, and the sender acts on the message.
    if (m_shownTray.erase(r->id)) SendDelete(*r);
    if (m_hiddenInTray) RestoreFromTray();
    SendToSender(r->sender, u"ClickTrayBalloon", &r->action);
    RemoveTrayIconWhenUnused();
}

void CMainFrame::OnNotificationClosed(int id)
{
    // Seen and gone (expired or dismissed), as a popup that faded.
    const std::optional<TrayMessageRecord> r = TakeNotifiedRecord(id);
    if (r && m_shownTray.erase(r->id)) SendDelete(*r);
    RemoveTrayIconWhenUnused();
}

void CMainFrame::DeleteTrayPopups()
{
    // The desktop's notifications go with the program; their messages were
    // not read and come again at the next login.
    if (m_notifications)
        for (const int id : m_notifiedRecords.keys()) m_notifications->Close(id);
    m_notifiedRecords.clear();
    const QList<CTrayPopup*> popups = m_openPopups;
    m_openPopups.clear();
    m_popupRecords.clear();
    m_onScreenActions.clear();
    for (CTrayPopup* popup : popups) {
        popup->disconnect(this);
        delete popup;
    }
}

void CMainFrame::MarkAllTrayMessagesRead()
{
    if (m_shownTray.empty()) return;
    // One "DeleteTrayMessage" per sender with its ids in ascending order: ids
    // of one server mean nothing to another.
    QList<std::uint64_t> senders;
    QHash<std::uint64_t, QStringList> ids;
    for (const auto& [id, r] : m_shownTray) {
        if (!ids.contains(r.sender)) senders << r.sender;
        ids[r.sender] << QString::number(id);
    }
    m_shownTray.clear();
    for (std::uint64_t sender : senders) {
        QString list = ids.value(sender).join(u',');
        SendToSender(sender, u"DeleteTrayMessage", &list);
    }
    RemoveTrayIconWhenUnused();
}

// ---------------------------------------------------------------- the icon

bool CMainFrame::SystemTrayAvailable() const
{
    return m_trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

bool CMainFrame::TrayIconShown() const { return m_tray && m_tray->isVisible(); }

void CMainFrame::ShowTrayIcon()
{
    if (!SystemTrayAvailable()) return;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(AppIcon(), this);
        m_tray->setToolTip(kTrayTip);
        if (m_trayMenu) m_tray->setContextMenu(m_trayMenu);
        connect(m_tray, &QSystemTrayIcon::activated, this, &CMainFrame::OnTrayActivated);
    }
    m_tray->show();
}

void CMainFrame::RemoveTrayIconWhenUnused()
{
    if (m_tray && m_shownTray.empty() && !m_hiddenInTray) m_tray->hide();
}

void CMainFrame::OnTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: OnTrayIconEvent(TrayIconEvent::MouseMove); break;
    case QSystemTrayIcon::DoubleClick: OnTrayIconEvent(TrayIconEvent::DoubleClick); break;
    case QSystemTrayIcon::Context: OnTrayIconEvent(TrayIconEvent::RightButton); break;
    default: break;
    }
}

void CMainFrame::OnTrayIconEvent(TrayIconEvent event)
{
    switch (event) {
    case TrayIconEvent::MouseMove: {
        // A click on the icon brings the window back from the notification
        // area or the task bar.
        if (m_hiddenInTray || isMinimized()) RestoreFromTray();
        // Shown messages whose popup is gone (it found no room) come again.
        QList<TrayMessageRecord> again;
        for (const auto& [id, r] : m_shownTray) {
            if (again.size() >= kShownAgainAtMost) break;
            again << r;
        }
        for (const TrayMessageRecord& r : std::as_const(again))
            if (!m_onScreenActions.contains(r.action)) ShowTrayPopup(r);
        break;
    }
    case TrayIconEvent::DoubleClick:
        if (m_hiddenInTray) RestoreFromTray();
        raise();
        activateWindow();
        break;
    case TrayIconEvent::RightButton:
        // The desktop may have opened the icon's menu itself.
        if (!TrayMenu()->isVisible()) m_trayMenu->popup(QCursor::pos());
        break;
    }
    RemoveTrayIconWhenUnused();
}

QMenu* CMainFrame::TrayMenu()
{
    if (!m_trayMenu) {
        m_trayMenu = new QMenu(this);
        m_trayMenu->setObjectName(QStringLiteral("TrayMenu"));
        connect(m_trayMenu, &QMenu::aboutToShow, this, &CMainFrame::FillTrayMenu);
        if (m_tray) m_tray->setContextMenu(m_trayMenu);
    }
    if (!m_trayMenu->isVisible()) FillTrayMenu();
    return m_trayMenu;
}

void CMainFrame::FillTrayMenu()
{
    // Made anew at each opening: the connections and the messages change.
    m_trayMenu->clear();
    QAction* restore = m_trayMenu->addAction(T(QStringLiteral("tray_restore")));
    restore->setObjectName(QStringLiteral("tray_restore"));
    connect(restore, &QAction::triggered, this, [this] { OnTrayIconEvent(TrayIconEvent::DoubleClick); });
    const QList<QMdiSubWindow*> connections = ConnectionSubWindows();
    if (!connections.isEmpty()) m_trayMenu->addSeparator();
    for (QMdiSubWindow* w : connections) {
        QAction* a = m_trayMenu->addAction(CTabWorkspace::TabText(w));
        a->setObjectName(QStringLiteral("connection"));
        a->setCheckable(true);
        a->setChecked(w == m_mdi->currentSubWindow());
        connect(a, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(w)] {
            OnTrayIconEvent(TrayIconEvent::DoubleClick);
            if (window) m_mdi->setActiveSubWindow(window);
        });
    }
    m_trayMenu->addSeparator();
    if (!m_shownTray.empty()) {
        QAction* read = m_trayMenu->addAction(T(QStringLiteral("messages_mark_all_read")));
        read->setObjectName(QStringLiteral("messages_mark_all_read"));
        connect(read, &QAction::triggered, this, &CMainFrame::MarkAllTrayMessagesRead);
    }
    QAction* quit = m_trayMenu->addAction(T(QStringLiteral("quit")));
    quit->setObjectName(QStringLiteral("quit"));
    connect(quit, &QAction::triggered, this, [this] {
        if (m_hiddenInTray) RestoreFromTray();  // the close may ask first
        OnCommand(HostCommand::Quit);
    });
}

// ---------------------------------------------------------------- minimising

bool CMainFrame::MinimizeToTrayWanted() const
{
    if (!SystemTrayAvailable()) return false;
    std::unique_ptr<QSettings> profile(CQUORApp::NewProfile());
    return profile->value(QStringLiteral("local/minimize")).toString() == QLatin1String("on");
}

bool CMainFrame::MinimizeToTray()
{
    // Hidden, the window leaves the task bar; the icon brings it back. Only
    // with the icon shown: else nothing would bring the window back.
    ShowTrayIcon();
    if (!TrayIconShown()) return false;
    m_hiddenInTray = true;
    hide();
    return true;
}

void CMainFrame::KeepAWayBack()
{
    // The desktop's notification area went away (its panel ended) while the
    // window was hidden there: the window comes back.
    if (m_hiddenInTray && !SystemTrayAvailable()) RestoreFromTray();
}

void CMainFrame::RestoreFromTray()
{
    m_hiddenInTray = false;
    RemoveTrayIconWhenUnused();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
