#include "MainFrame.h"
#include "BusGlue.h"
#include "ChildFrameInfo.h"
#include "ModalSeam.h"
#include "QUORApp.h"
#include "XmlElement.h"
#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QRandomGenerator>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kSystem = QStringLiteral("System");

void SendToSender(std::uint64_t sender, const char16_t* command, QString* payload)
{
    DataStruct d = MakeCommand(QStringView(command));
    d.handle = sender;
    d.payload = payload;
    Bus::Send(sender, &d, nullptr);
}
}  // namespace

CMainFrame::CMainFrame(CQUORApp* app, QWidget* parent) : QMainWindow(parent), m_app(app)
{
    setWindowTitle(QStringLiteral(" QUOR"));
    m_mdi = new QMdiArea(this);
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabsClosable(true);
    setCentralWidget(m_mdi);
    BuildMenus();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { UpdateCommands(); });
    resize(1024, 768);
}

CMainFrame::~CMainFrame() = default;

QString CMainFrame::T(const QString& key) const
{
    return m_app ? m_app->TranslateText(kSystem, key) : key;
}

void CMainFrame::BuildMenus()
{
    QMenu* system = menuBar()->addMenu(T(QStringLiteral("system")));
    QAction* establish = system->addAction(T(QStringLiteral("connection_establish")));
    connect(establish, &QAction::triggered, this, [this] {
        if (m_app) m_app->OnFileNew();
    });
    QAction* close = system->addAction(T(QStringLiteral("connection_close")));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, m_mdi, &QMdiArea::closeActiveSubWindow);
    QMenu* languages = system->addMenu(T(QStringLiteral("language_select")));
    connect(languages->addAction(T(QStringLiteral("language_russian"))), &QAction::triggered, this, [this] {
        if (m_app) m_app->SetActiveLanguage(QStringLiteral("ru"));
    });
    connect(languages->addAction(T(QStringLiteral("language_english"))), &QAction::triggered, this, [this] {
        if (m_app) m_app->SetActiveLanguage(QStringLiteral("en"));
    });
    system->addSeparator();
    QAction* quit = system->addAction(T(QStringLiteral("quit")));
    quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(T(QStringLiteral("help")));
    QAction* manual = help->addAction(T(QStringLiteral("manual")));
    manual->setShortcut(QKeySequence(Qt::Key_F1));
    connect(manual, &QAction::triggered, this, [this] {
        if (m_app) m_app->ShowHelp();
    });
    help->addSeparator();
    QAction* about = help->addAction(T(QStringLiteral("about")));
    connect(about, &QAction::triggered, this, &CMainFrame::ShowAbout);

    m_toolbar = addToolBar(QStringLiteral("Standard"));
    m_toolbar->setObjectName(QStringLiteral("Standard"));
    m_toolbar->addAction(about);

    // Ctrl+N opens a connection window only while none is open.
    m_newConnection = new QAction(T(QStringLiteral("connection_establish")), this);
    m_newConnection->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newConnection, &QAction::triggered, this, [this] {
        if (m_app && m_mdi->subWindowList().isEmpty()) m_app->OnFileNew();
    });
    addAction(m_newConnection);
    UpdateCommands();
}

void CMainFrame::UpdateCommands()
{
    m_newConnection->setEnabled(m_mdi->subWindowList().isEmpty());
}

void CMainFrame::ShowAbout()
{
    QString version = QStringLiteral("2.1760");
    if (m_app && m_app->ServerBuild() != 0) version += QStringLiteral(" server %1").arg(m_app->ServerBuild());
    ModalSeam::MessageBox(this, version, T(QStringLiteral("about")), MB_OK | MB_ICONINFORMATION);
}

int CMainFrame::GetActiveSessions() const
{
    return m_mdi ? int(m_mdi->subWindowList().size()) : -1;
}

bool CMainFrame::AcceptHandOver(const QString& text)
{
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    if (windows.isEmpty()) return false;
    const XmlElement tree(text);
    const XmlElement* link = tree.Find(QStringLiteral("quor"));
    const XmlElement* host = link ? link->Find(QStringLiteral("host")) : nullptr;
    if (!host || host->text.isEmpty()) return false;
    for (QMdiSubWindow* sub : windows) {
        QWidget* w = sub->widget();
        bool taken = false;
        if (w && QMetaObject::invokeMethod(w, "TakeLink", Qt::DirectConnection, Q_RETURN_ARG(bool, taken),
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
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(sub, &QObject::destroyed, this, [this] { UpdateCommands(); }, Qt::QueuedConnection);
    w->show();
    m_mdi->activateNextSubWindow();
    UpdateCommands();
    return w;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Every connection window is asked; one that stays open keeps the frame open.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) windows << sub;
    bool anyOpen = false;
    for (const QPointer<QMdiSubWindow>& sub : windows)
        if (sub && !sub->close()) anyOpen = true;
    if (anyOpen) {
        event->ignore();
        return;
    }
    event->accept();
}

void CMainFrame::focusInEvent(QFocusEvent* event)
{
    if (m_app) m_app->ClearHelpPage();
    QMainWindow::focusInEvent(event);
}

// ---------------------------------------------------------------- tray messages

void CMainFrame::AddTrayMessage(const TrayMessageRecord& record)
{
    int key = 0;
    {
        std::lock_guard lock(m_trayLock);
        do key = int(QRandomGenerator::global()->generate() & 0x7FFFFFFF);
        while (m_pendingTray.count(key));
        m_pendingTray[key] = record;
    }
    QMetaObject::invokeMethod(this, [this, key] { ShowQueuedTrayMessage(key); }, Qt::QueuedConnection);
}

void CMainFrame::ShowQueuedTrayMessage(int key)
{
    TrayMessageRecord r;
    {
        std::lock_guard lock(m_trayLock);
        auto it = m_pendingTray.find(key);
        if (it == m_pendingTray.end()) return;
        r = it->second;
        m_pendingTray.erase(it);
    }
    if (m_shownTray.count(r.id)) {
        // A repeat of a message already on show counts as read.
        QString id = QString::number(r.id);
        SendToSender(r.sender, u"DeleteTrayMessage", &id);
        return;
    }
    m_shownTray[r.id] = r;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_tray) {
            m_tray = new QSystemTrayIcon(windowIcon(), this);
            m_tray->setToolTip(QStringLiteral("QUOR"));
            connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
                // The newest message shown is the one on screen.
                if (m_shownTray.empty()) return;
                TrayMessageRecord shown = std::prev(m_shownTray.end())->second;
                m_shownTray.erase(shown.id);
                QString id = QString::number(shown.id);
                SendToSender(shown.sender, u"DeleteTrayMessage", &id);
                SendToSender(shown.sender, u"ClickTrayBalloon", &shown.action);
            });
        }
        m_tray->show();
        m_tray->showMessage(r.title, r.text, QSystemTrayIcon::Information, 3000);
    }
}

QList<int> CMainFrame::ShownTrayMessages() const
{
    QList<int> ids;
    for (const auto& [id, r] : m_shownTray) ids << id;
    return ids;
}

// ---------------------------------------------------------------- command bars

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
    if (action->isVisible() == hide) action->setVisible(!hide);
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
            auto* item = new QListWidgetItem(a->text().isEmpty() ? a->toolTip() : a->text(), list);
            item->setCheckState(a->isVisible() ? Qt::Checked : Qt::Unchecked);
            actions << a;
        }
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (ModalSeam::ExecDialog(&dialog) != QDialog::Accepted) return;
    for (int i = 0; i < actions.size(); ++i) actions[i]->setVisible(list->item(i)->checkState() == Qt::Checked);
}
