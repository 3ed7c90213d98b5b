#include "QUOR/MainFrame.h"
#include "xcontrols/MenuText.h"
#include "QUOR/AboutBox.h"
#include "QUOR/Autostart.h"
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "bus/ProfileWrite.h"
#include "xcontrols/ModalSeam.h"
#include "QUOR/QUORApp.h"
#include "xml/XmlElement.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QActionGroup>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

// Resources of a static library are registered by name, outside any namespace.
static void InitHostResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(quor);
        return true;
    }();
    (void)done;
}

namespace {
const QString kSystem = QStringLiteral("System");
const QString kTitle = QStringLiteral(" QUOR");
const QString kBars = QStringLiteral("CommandBars");
constexpr int kBarStateVersion = 1;
// Marks a sub-window's widget that is no connection window.
constexpr const char* kChildWindowMark = "quorChildWindow";
constexpr std::chrono::milliseconds kTimerInterval{1000};
const QColor kBarBackground(232, 232, 232);
constexpr char kCommandId[] = "commandId";
constexpr char kHideFlags[] = "hideFlags";
// Why a toolbar button is hidden: a module asked (HideToolbarIconByUI) or the user chose it.
constexpr int kHideGeneric = 1;
constexpr int kHideCustomize = 2;

// Commands that only a connection window carries out: without one they are off.
bool ForConnectionWindow(int id)
{
    using namespace HostCommand;
    switch (id) {
    case CloseConnection:
    case DocumentInsert:
    case FolderInsert:
    case DocumentInsertType:
    case Cut:
    case Copy:
    case Paste:
    case Undo:
    case Redo:
    case DocumentPublish:
    case DocumentProperties:
    case Edit:
    case DocumentMove:
    case SystemLogs:
    case NextPane:
    case PreviousPane: return true;
    default: return false;
    }
}

// Commands the frame carries out itself (HandleOwnCommand).
bool FrameCarriesOut(int id)
{
    using namespace HostCommand;
    switch (id) {
    case NewConnection:
    case NewConnectionKey:
    case CloseConnection:
    case LanguageRussian:
    case LanguageEnglish:
    case StartAutomatically:
    case Quit:
    case Help:
    case About: return true;
    default: return false;
    }
}

bool HasMethod(const QObject* o, const char* signature)
{
    return o && o->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature).constData()) >= 0;
}

void PaintBar(QWidget* bar)
{
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, kBarBackground);
    pal.setColor(QPalette::Button, kBarBackground);
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);
}
}  // namespace

// ---------------------------------------------------------------- MDI area

bool CMdiClient::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return QAbstractScrollArea::eventFilter(watched, event);
    return QMdiArea::eventFilter(watched, event);
}

bool CMdiClient::event(QEvent* event)
{
    const bool handled = QMdiArea::event(event);
    if (event->type() == QEvent::WindowActivate) KeepFocusInCurrentWindow();
    return handled;
}

void CMdiClient::KeepFocusInCurrentWindow()
{
    // The activation gives the focus back to the frame's last focus widget;
    // when that one is gone or hidden (a list or the tree reloaded while a
    // dialog was up) it takes the first widget of the frame in tab order,
    // which lies in whichever connection window comes first, and the area
    // brings that window to the front: the next key then acts on another
    // server. The focus stays in the window that was in front.
    QMdiSubWindow* current = currentSubWindow();
    if (!current || !current->isVisible()) return;
    const QWidget* last = window()->focusWidget();
    if (last && last->isVisible() && (current->isAncestorOf(last) || !isAncestorOf(last))) return;
    QWidget* target = current->focusWidget();
    if (!target || !target->isVisible()) {
        target = nullptr;
        for (QWidget* w = current->nextInFocusChain(); w && w != current; w = w->nextInFocusChain())
            if (current->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                target = w;
                break;
            }
    }
    if (activeSubWindow() != current) setActiveSubWindow(current);
    (target ? target : current)->setFocus(Qt::ActiveWindowFocusReason);
}

// ---------------------------------------------------------------- creation

QIcon CMainFrame::AppIcon()
{
    InitHostResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/quor/quor-%1.png").arg(size), QSize(size, size));
    return icon;
}

CMainFrame::CMainFrame(CQUORApp* app, QWidget* parent) : QMainWindow(parent), m_app(app)
{
    InitHostResources();
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowIcon(AppIcon());

    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("MdiClientArea"));
    setCentralWidget(m_clientArea);
    m_mdi = new CMdiClient(m_clientArea);
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    // As in any MDI frame, closing the active window activates the one used before it.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    BuildBars();
    LoadBarState();
    setWindowTitle(kTitle);

    m_timer.setInterval(kTimerInterval);
    connect(&m_timer, &QTimer::timeout, this, &CMainFrame::OnTimer);
    m_timer.start();

    m_tabClient = std::make_unique<CTabClientWnd>();
    m_tabClient->Attach(this);

    // Ctrl+Tab is seen before any widget of this window; so is the resizing
    // of the client area, which lays out the strip and the MDI area.
    qApp->installEventFilter(this);
    resize(1024, 768);
    UpdateCommands();
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    m_timer.stop();
    // The popups are windows of their own: they go with the frame, and so does the icon.
    DeleteTrayPopups();
    if (m_tray) m_tray->hide();
    m_tabClient.reset();
    // The base class hides the MDI area on its way out, which activates
    // windows: nothing of this object may hear of it any more.
    disconnect(m_mdi, nullptr, this, nullptr);
}

QString CMainFrame::T(const QString& key) const { return m_app ? m_app->TranslateText(kSystem, key) : key; }

QAction* CMainFrame::MakeCommand(int id, const QString& key, const QString& icon)
{
    auto* action = new QAction(key.isEmpty() ? QString() : T(key), this);
    action->setObjectName(key);
    action->setProperty(kCommandId, id);
    if (!icon.isEmpty()) action->setIcon(QIcon(QStringLiteral(":/quor/toolbar/") + icon + QStringLiteral(".png")));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_commands[id].append(action);
    return action;
}

void CMainFrame::BuildBars()
{
    using namespace HostCommand;
    menuBar()->setObjectName(QStringLiteral("Menu Bar"));
    PaintBar(menuBar());

    // A menu item shows its key after a tab; the key itself is an accelerator below.
    auto withKey = [](QAction* a, const QKeySequence& key) {
        a->setText(a->text() + u'\t' + key.toString(QKeySequence::NativeText));
        return a;
    };

    // Menu texts carry their mnemonics; a text shared with a dialog has a
    // menu form of its own ("<key>_menu").
    auto menuText = [this](const QString& key) { return XMenuText(key, [this](const QString& k) { return T(k); }); };
    auto menuCommand = [&](int id, const QString& key) {
        QAction* a = MakeCommand(id, key);
        a->setText(menuText(key));
        return a;
    };

    QMenu* system = menuBar()->addMenu(menuText(QStringLiteral("system")));
    system->addAction(withKey(menuCommand(NewConnection, QStringLiteral("connection_establish")),
                              QKeySequence(kSecondConnectionKey)));
    system->addAction(
        withKey(menuCommand(CloseConnection, QStringLiteral("connection_close")), QKeySequence(Qt::CTRL | Qt::Key_W)));
    QMenu* languages = system->addMenu(menuText(QStringLiteral("language_select")));
    languages->setObjectName(QStringLiteral("language_select"));
    // The language chosen is marked; one of them at a time.
    auto* languageGroup = new QActionGroup(languages);
    languageGroup->setExclusive(true);
    for (const auto& [id, key] :
         {std::pair{int(LanguageRussian), "language_russian"}, std::pair{int(LanguageEnglish), "language_english"}}) {
        QAction* a = menuCommand(id, QString::fromLatin1(key));
        a->setCheckable(true);
        languageGroup->addAction(a);
        languages->addAction(a);
    }
    QAction* autostart = menuCommand(StartAutomatically, QStringLiteral("start_automatically"));
    autostart->setCheckable(true);
    system->addAction(autostart);
    system->addSeparator();
    system->addAction(withKey(menuCommand(Quit, QStringLiteral("quit")), QKeySequence(Qt::ALT | Qt::Key_F4)));

    QMenu* help = menuBar()->addMenu(menuText(QStringLiteral("help")));
    m_helpMenu = help;
    help->addAction(withKey(menuCommand(Help, QStringLiteral("manual")), QKeySequence(Qt::Key_F1)));
    help->addSeparator();
    help->addAction(menuCommand(About, QStringLiteral("about")));
    for (QMenu* menu : {system, languages, help}) {
        PaintBar(menu);
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    }

    m_toolbar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolbar->setObjectName(QStringLiteral("Standard"));
    m_toolbar->setIconSize(QSize(16, 16));
    PaintBar(m_toolbar);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    const struct {
        int id;
        const char* key;
        bool separatorAfter;
        // clang-format off
    } buttons[] = {
        {DocumentInsert, "document_insert", false},
        {FolderInsert, "folder_insert", false},
        {DocumentInsertType, "document_insert_type", true},
        {Cut, "cut", false},
        {Copy, "copy", false},
        {Paste, "paste", true},
        {Undo, "undo", false},
        {Redo, "redo", true},
        {DocumentPublish, "document_publish", true},
        {DocumentProperties, "document_properties", false},
        {Edit, "edit", false},
        {DocumentMove, "document_move", false},
        {SystemLogs, "Main_system_logs", true},
        {About, "about", false},
    };
    // clang-format on
    for (const auto& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        m_toolbar->addAction(MakeCommand(b.id, key, key));
        if (b.separatorAfter) m_toolbar->addSeparator();
    }

    // The accelerator table: actions of the window itself, so hiding a button
    // or a menu never takes a key away.
    const struct {
        int id;
        QList<QKeySequence> keys;
        // clang-format off
    } accelerators[] = {
        {Quit, {QKeySequence(Qt::ALT | Qt::Key_F4)}},
        {Copy, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {Cut, {QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_X)}},
        {Paste, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {Redo, {QKeySequence(Qt::CTRL | Qt::Key_Y)}},
        {Undo, {QKeySequence(Qt::ALT | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {CloseConnection, {QKeySequence(Qt::CTRL | Qt::Key_W)}},
        {NewConnectionKey, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {NewConnection, {QKeySequence(kSecondConnectionKey)}},
        {NextPane, {QKeySequence(Qt::Key_F6)}},
        {PreviousPane, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
        {Help, {QKeySequence(Qt::Key_F1)}},
    };
    // clang-format on
    for (const auto& a : accelerators) {
        QAction* action = MakeCommand(a.id, QString());
        action->setObjectName(QStringLiteral("accelerator_%1").arg(a.id));
        action->setShortcuts(a.keys);
        addAction(action);
    }

    // F10 opens the menu bar's first menu; the arrows go on from there.
    auto* menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("accelerator_menu_bar"));
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this, &CMainFrame::OpenMenuBar);
    addAction(menuKey);
}

void CMainFrame::OpenMenuBar()
{
    for (QAction* a : menuBar()->actions()) {
        if (!a->isVisible() || a->isSeparator() || !a->isEnabled()) continue;
        menuBar()->setActiveAction(a);
        return;
    }
}

// ---------------------------------------------------------------- layout

void CMainFrame::RecalcLayout()
{
    if (!m_clientArea || !m_mdi) return;
    QRect area = m_clientArea->rect();
    if (m_tabClient && m_tabClient->IsAttached()) area = m_tabClient->CalcWindowRect(area);
    m_mdi->setGeometry(area);
}

void CMainFrame::changeEvent(QEvent* event)
{
    // A maximised MDI child would add its title; the frame keeps its own.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != kTitle) setWindowTitle(kTitle);
    // Minimised, the window may leave the task bar for the notification area.
    if (event->type() == QEvent::WindowStateChange) {
        if (isMinimized() && !m_hiddenInTray && MinimizeToTrayWanted() && MinimizeToTray()) return;
        // Brought back by anyone while hidden there: back in the task bar.
        if (!isMinimized() && m_hiddenInTray) RestoreFromTray();
    }
    QMainWindow::changeEvent(event);
}

// ---------------------------------------------------------------- commands

QAction* CMainFrame::CommandAction(int id) const
{
    const auto it = m_commands.find(id);
    return it == m_commands.end() || it->isEmpty() ? nullptr : it->first();
}

QWidget* CMainFrame::ActiveConnectionWindow() const
{
    QMdiSubWindow* sub = m_mdi ? m_mdi->currentSubWindow() : nullptr;
    return sub ? sub->widget() : nullptr;
}

void CMainFrame::UpdateCommand(QAction* action)
{
    using namespace HostCommand;
    const int id = action->property(kCommandId).toInt();
    QWidget* window = ActiveConnectionWindow();
    if (HasMethod(window, "OnUpdateCommand(int,QAction*)")) {
        bool handled = false;
        QMetaObject::invokeMethod(window, "OnUpdateCommand", Qt::DirectConnection, Q_RETURN_ARG(bool, handled),
                                  Q_ARG(int, id), Q_ARG(QAction*, action));
        if (handled) return;
    }
    switch (id) {
    case NewConnectionKey: action->setEnabled(m_mdi->subWindowList().isEmpty()); break;
    case StartAutomatically:
        action->setEnabled(true);
        action->setCheckable(true);  // also a connection window's item of it
        action->setChecked(Autostart::IsEnabled());
        break;
    case CloseConnection: action->setEnabled(window != nullptr); break;
    case LanguageRussian:
    case LanguageEnglish: {
        const QString chosen = m_app ? m_app->ChosenLanguage() : QString();
        action->setEnabled(true);
        action->setCheckable(true);
        action->setChecked(chosen == (id == LanguageRussian ? QStringLiteral("ru") : QStringLiteral("en")));
        break;
    }
    default:
        // The rest of a connection window's commands are on only when the active
        // window's update handler switched them on above: a button nobody takes
        // is off. Of the others, only what the frame itself carries out is on.
        action->setEnabled(!ForConnectionWindow(id) && FrameCarriesOut(id));
    }
}

void CMainFrame::UpdateCommands()
{
    // A window may make its menus after it became active.
    ShowWindowMenus();
    for (const QList<QAction*>& actions : std::as_const(m_commands))
        for (QAction* a : actions) UpdateCommand(a);
    for (const QPointer<QMenu>& menu : std::as_const(m_windowMenus))
        if (menu) UpdateWindowMenu(menu);
}

// ---------------------------------------------------------------- the window's menus

QList<QMenu*> CMainFrame::WindowMenus() const
{
    QList<QMenu*> menus;
    for (const QPointer<QMenu>& menu : m_windowMenus)
        if (menu) menus << menu.data();
    return menus;
}

void CMainFrame::ShowWindowMenus()
{
    QList<QMenu*> wanted;
    QWidget* window = ActiveConnectionWindow();
    if (HasMethod(window, "WindowMenus()"))
        QMetaObject::invokeMethod(window, "WindowMenus", Qt::DirectConnection, Q_RETURN_ARG(QList<QMenu*>, wanted));
    wanted.removeAll(nullptr);
    if (WindowMenus() == wanted) return;
    // Menus of a window that went are gone with it; the others only leave the bar.
    for (const QPointer<QMenu>& menu : std::as_const(m_windowMenus))
        if (menu) menuBar()->removeAction(menu->menuAction());
    m_windowMenus.clear();
    for (QMenu* menu : std::as_const(wanted)) {
        menuBar()->insertAction(m_helpMenu ? m_helpMenu->menuAction() : nullptr, menu->menuAction());
        PaintBar(menu);
        RouteWindowMenu(menu);
        m_windowMenus.append(menu);
    }
}

void CMainFrame::RouteWindowMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands, Qt::UniqueConnection);
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            RouteWindowMenu(sub);
            continue;
        }
        if (a->isSeparator() || a->property("hostRouted").toBool()) continue;
        a->setProperty("hostRouted", true);
        // The window's item is a command like any other: the active window
        // first, then the frame, and dropped while its update switches it off.
        connect(a, &QAction::triggered, this, [this, a] { OnCommand(a->property(kCommandId).toInt()); });
    }
}

QList<QAction*> CMainFrame::ActionsOf(int id) const
{
    QList<QAction*> actions = m_commands.value(id);
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (QMenu* sub = a->menu())
                collect(sub);
            else if (!a->isSeparator() && a->property(kCommandId).toInt() == id)
                actions << a;
        }
    };
    for (const QPointer<QMenu>& menu : m_windowMenus)
        if (menu) collect(menu);
    return actions;
}

void CMainFrame::UpdateWindowMenu(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            UpdateWindowMenu(sub);
        else if (!a->isSeparator())
            UpdateCommand(a);
    }
}

bool CMainFrame::OnCommand(int id)
{
    // A command whose update disables it is dropped, whether it is the
    // frame's or an item of the active window's menus.
    if (const QList<QAction*> actions = ActionsOf(id); !actions.isEmpty()) {
        bool enabled = false;
        for (QAction* a : actions) {
            UpdateCommand(a);
            enabled = enabled || a->isEnabled();
        }
        if (!enabled) return false;
    }
    QWidget* window = ActiveConnectionWindow();
    if (HasMethod(window, "OnCommand(int)")) {
        bool handled = false;
        QMetaObject::invokeMethod(window, "OnCommand", Qt::DirectConnection, Q_RETURN_ARG(bool, handled),
                                  Q_ARG(int, id));
        if (handled) return true;
    }
    return HandleOwnCommand(id);
}

bool CMainFrame::HandleOwnCommand(int id)
{
    using namespace HostCommand;
    switch (id) {
    case NewConnection:
        if (m_app) m_app->OnFileNew();
        return true;
    case NewConnectionKey:
        if (m_app && m_mdi->subWindowList().isEmpty()) m_app->OnFileNew();
        return true;
    case CloseConnection:
        if (QMdiSubWindow* sub = m_mdi->currentSubWindow()) sub->close();
        return true;
    case LanguageRussian:
    case LanguageEnglish:
        if (m_app) m_app->SetActiveLanguage(id == LanguageRussian ? QStringLiteral("ru") : QStringLiteral("en"));
        return true;
    case StartAutomatically:
        Autostart::Toggle(QCoreApplication::applicationFilePath());
        for (QAction* a : m_commands.value(id)) UpdateCommand(a);
        return true;
    case Quit: close(); return true;
    case Help:
        if (m_app) m_app->ShowHelp();
        return true;
    case About: ShowAbout(); return true;
    default: return false;
    }
}

void CMainFrame::OnTimer()
{
    KeepAWayBack();
    UpdateCommands();
    if (GetActiveSessions() == 0) emit idleWithoutConnections();
}

void CMainFrame::ShowAbout()
{
    AboutBox box(m_app ? m_app->ServerBuild() : 0,
                 m_app ? m_app->ProgramFolder() : QCoreApplication::applicationDirPath(), this);
    if (m_app) box.SetLanguage(m_app->ActiveLanguage());
    box.DoModal();
}

// ---------------------------------------------------------------- connection windows

int CMainFrame::GetActiveSessions() const
{
    if (!m_mdi) return -1;
    int n = 0;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        n += !(sub->widget() && sub->widget()->property(kChildWindowMark).toBool());
    return n;
}

QList<QMdiSubWindow*> CMainFrame::ConnectionSubWindows() const
{
    QList<QMdiSubWindow*> windows;
    if (!m_mdi) return windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget() && !sub->widget()->property(kChildWindowMark).toBool()) windows << sub;
    return windows;
}

bool CMainFrame::AcceptHandOver(const QString& received)
{
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    if (windows.isEmpty()) return false;
    // The text ends at its terminating zero when it has one.
    QString text = received;
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0) text.truncate(zero);
    const XmlElement tree(text);
    const XmlElement* link = tree.Find(QStringLiteral("quor"));
    const XmlElement* host = link ? link->Find(QStringLiteral("host")) : nullptr;
    if (!host || host->text.isEmpty()) return false;
    for (QMdiSubWindow* sub : windows) {
        QWidget* w = sub->widget();
        if (!HasMethod(w, "TakeLink(QString)")) continue;
        bool taken = false;
        if (QMetaObject::invokeMethod(w, "TakeLink", Qt::DirectConnection, Q_RETURN_ARG(bool, taken),
                                      Q_ARG(QString, text)) &&
            taken)
            return true;
    }
    return false;
}

QWidget* CMainFrame::CreateConnectionWindow(const ChildFrameInfo& info)
{
    if (!info.create) return nullptr;
    QWidget* w = info.create(m_mdi);
    if (!w) return nullptr;
    AddSubWindow(w);
    return w;
}

bool CMainFrame::AddChildWindow(QWidget* window)
{
    if (!window || !m_mdi) return false;
    window->setProperty(kChildWindowMark, true);
    AddSubWindow(window);
    return true;
}

void CMainFrame::AddSubWindow(QWidget* w)
{
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    LeaveKeysToTheFrame(sub);
    connect(
        sub, &QObject::destroyed, this, [this] { UpdateCommands(); }, Qt::QueuedConnection);
    // A connection window opens maximised and becomes the active one.
    w->show();
    sub->showMaximized();
    m_mdi->setActiveSubWindow(sub);
    UpdateCommands();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A close that came inside a wait for a server ends that wait first.
    if (m_app && m_app->CloseAfterTheWaits()) {
        event->ignore();
        return;
    }
    // The windows the connections opened (editors) are asked first, each
    // once, and the connection windows after them: the user's Cancel in an
    // editor ends the close there, before any connection has logged out.
    // One that stays open keeps the frame open.
    if (!CloseSubWindows(true) || !CloseSubWindows(false) || !m_mdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // The connections log out as their windows go, whatever their servers do.
    if (m_app) m_app->BeginServerEnd();
    SaveBarState();
    event->accept();
    emit closed();
}

bool CMainFrame::CloseSubWindows(bool childWindows)
{
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget() && sub->widget()->property(kChildWindowMark).toBool() == childWindows) windows << sub;
    for (const QPointer<QMdiSubWindow>& sub : windows) {
        // A window an earlier one took along (a connection's editors) is
        // out of the area already and is not asked again.
        if (!sub || !m_mdi->subWindowList().contains(sub.data())) continue;
        if (!sub->close()) return false;
    }
    return true;
}

void CMainFrame::focusInEvent(QFocusEvent* event)
{
    if (m_app) m_app->ClearHelpPage();
    QMainWindow::focusInEvent(event);
}

// ---------------------------------------------------------------- Ctrl+Tab

void CMainFrame::LeaveKeysToTheFrame(QMdiSubWindow* window) const
{
    // A child's system menu carries keys of its own (Ctrl+W closes it); the
    // frame's accelerator table decides what those keys do.
    QMenu* menu = window ? window->systemMenu() : nullptr;
    if (!menu) return;
    QList<QKeySequence> taken;
    for (QAction* a : actions()) taken << a->shortcuts();
    for (QAction* a : menu->actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        if (keys.removeIf([&](const QKeySequence& k) { return taken.contains(k); })) a->setShortcuts(keys);
    }
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    LeaveKeysToTheFrame(window);
    if (window) {
        m_order.removeIf([window](const QPointer<QMdiSubWindow>& p) { return !p || p == window; });
        m_order.prepend(window);
    }
    // The menus follow the current sub-window (UpdateCommands), not this
    // report: the area reports no window while a dialog is up.
    UpdateCommands();
}

QList<QMdiSubWindow*> CMainFrame::WindowOrder() const
{
    const QList<QMdiSubWindow*> live = m_mdi->subWindowList(QMdiArea::CreationOrder);
    QList<QMdiSubWindow*> order;
    for (const QPointer<QMdiSubWindow>& p : m_order)
        if (p && live.contains(p.data()) && !order.contains(p.data())) order << p.data();
    for (QMdiSubWindow* w : live)
        if (!order.contains(w)) order << w;
    order.removeIf([this](QMdiSubWindow* w) { return !w->isVisibleTo(m_mdi); });
    return order;
}

void CMainFrame::SwitchConnectionWindow(bool backwards)
{
    const QList<QMdiSubWindow*> order = WindowOrder();
    if (order.isEmpty()) return;
    if (m_newSequence) {
        m_sequence.clear();
        for (QMdiSubWindow* w : order) m_sequence << w;
        m_newSequence = false;
    }
    // While Ctrl stays down the windows are walked in the order of their last
    // use when the sequence began: the window left behind goes back to its place.
    QList<QMdiSubWindow*> sequence;
    for (const QPointer<QMdiSubWindow>& p : m_sequence)
        if (p && order.contains(p.data())) sequence << p.data();
    for (QMdiSubWindow* w : order)
        if (!sequence.contains(w)) sequence << w;

    const int n = int(sequence.size());
    const int at = int(sequence.indexOf(m_mdi->currentSubWindow()));
    QMdiSubWindow* next = at < 0 ? sequence.first() : sequence[(at + (backwards ? n - 1 : 1)) % n];
    m_mdi->setActiveSubWindow(next);
    m_order.clear();
    m_order << next;
    for (QMdiSubWindow* w : sequence)
        if (w != next) m_order << w;
}

void CMainFrame::StepAlongTheStrip(bool forwards)
{
    // The windows in the order of their tabs, round from the last to the first.
    CTabWorkspace& strip = m_tabClient->Workspace();
    strip.Update();
    const int n = strip.Count();
    if (n == 0) return;
    const int at = strip.FindTab(m_mdi->currentSubWindow());
    const int next = at < 0 ? 0 : (at + (forwards ? 1 : n - 1)) % n;
    if (QMdiSubWindow* w = strip.WindowAt(next)) m_mdi->setActiveSubWindow(w);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Seen for every object of the program (the filter sits on the application).
    if (watched == m_clientArea) {
        if (event->type() == QEvent::Resize) RecalcLayout();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (tab && (key->modifiers() & Qt::ControlModifier) && widget && widget->window() == this) {
            SwitchConnectionWindow(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        // F1 in a dialog: the frame's own key does not reach past a modal dialog, and
        // the dialog named its page when it opened.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && widget &&
            qobject_cast<QDialog*>(widget->window())) {
            if (m_app) m_app->ShowHelp();
            return true;
        }
        const bool page = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        if (page && key->modifiers() == Qt::ControlModifier && widget && widget->window() == this) {
            StepAlongTheStrip(key->key() == Qt::Key_PageDown);
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control) {
        m_newSequence = true;
    }
    return false;
}

// ---------------------------------------------------------------- command bars

void CMainFrame::SetHideFlag(QAction* action, int flag, bool on)
{
    int flags = action->property(kHideFlags).toInt();
    flags = on ? (flags | flag) : (flags & ~flag);
    action->setProperty(kHideFlags, flags);
    action->setVisible(flags == 0);
}

void CMainFrame::SaveBarState()
{
    QStringList hidden;
    for (QAction* a : m_toolbar->actions())
        if (a->property(kHideFlags).toInt() & kHideCustomize && a->property(kCommandId).isValid())
            hidden << QString::number(a->property(kCommandId).toInt());
    std::unique_ptr<QSettings> profile(CQUORApp::NewProfile());
    profile->beginGroup(kBars);
    profile->setValue(QStringLiteral("Layout"), saveState(kBarStateVersion));
    profile->setValue(QStringLiteral("HiddenButtons"), hidden);
    profile->endGroup();
    ProfileWrite::Sync(*profile);
    ProfileWrite::SayFailure();
}

void CMainFrame::LoadBarState()
{
    std::unique_ptr<QSettings> profile(CQUORApp::NewProfile());
    if (!profile->childGroups().contains(kBars)) return;
    profile->beginGroup(kBars);
    restoreState(profile->value(QStringLiteral("Layout")).toByteArray(), kBarStateVersion);
    const QStringList hidden = profile->value(QStringLiteral("HiddenButtons")).toStringList();
    for (QAction* a : m_toolbar->actions())
        if (a->property(kCommandId).isValid() && hidden.contains(QString::number(a->property(kCommandId).toInt())))
            SetHideFlag(a, kHideCustomize, true);
    profile->endGroup();
}

void CMainFrame::AddMenuItem(QMenu* menu)
{
    if (!menu || menu->actions().isEmpty() || !menuBar()) return;
    menuBar()->addAction(menu->actions().first());
}

bool CMainFrame::HideToolbarIcon(QAction* action, bool hide)
{
    if (!action) return false;
    bool onOurBar = false;
    for (QObject* o : action->associatedObjects())
        if (auto* bar = qobject_cast<QToolBar*>(o); bar && bar->window() == this) onOurBar = true;
    if (!onOurBar) return false;
    // Only the module's reason changes; a button the user hid stays hidden.
    if (bool(action->property(kHideFlags).toInt() & kHideGeneric) != hide) SetHideFlag(action, kHideGeneric, hide);
    return true;
}

void CMainFrame::CustomizeToolbar()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("CustomizeToolbar"));
    dialog.setWindowTitle(T(QStringLiteral("toolbar_customize")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("actions"));
    QList<QAction*> actions;
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            auto* item = new QListWidgetItem(a->icon(), a->text().isEmpty() ? a->toolTip() : a->text(), list);
            item->setCheckState(a->property(kHideFlags).toInt() & kHideCustomize ? Qt::Unchecked : Qt::Checked);
            actions << a;
        }
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (ModalSeam::ExecDialog(&dialog) != QDialog::Accepted) return;
    for (int i = 0; i < actions.size(); ++i)
        SetHideFlag(actions[i], kHideCustomize, list->item(i)->checkState() != Qt::Checked);
}
