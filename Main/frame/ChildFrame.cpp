#include "ChildFrame.h"
#include "DocumentContainer.h"
#include "FrameCaches.h"
#include "BusGlue.h"
#include "MainBus.h"
#include "ModalSeam.h"
#include "ModuleLock.h"
#include <QAction>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <chrono>

// ---------------------------------------------------------------- construction

CChildFrame::CChildFrame() : m_shared(std::make_shared<WorkerShared>())
{
    setObjectName(QStringLiteral("CChildFrame"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_history.assign(kHistorySize, DocumentKey());
    // The module lock exists from the library's load; touching it here makes
    // sure it is ready before any worker of this window may take it.
    (void)MainModuleLock();
    m_ownHandle = Bus::RegisterWindow(this, this);
    m_workers.resize(kQueueCount);
    m_plugins.SetOwner(this);
    BuildCommands();
}

CChildFrame::~CChildFrame()
{
    if (m_pendingTimer) killTimer(m_pendingTimer);
    // The folders left expanded come back in the next window of this connection.
    if (m_treeHandle) m_feed.SaveTreeState();
    // Out of Main's routing first: nothing reaches the window from now on,
    // and calls in flight on other threads have ended.
    Bus::UnregisterWindowOf(this);
    StopWorkers();
    if (m_session) CloseServerSession(&m_session, true);
    SetHelpPage(QStringLiteral("doc/users/start/begin/setconnection/index.htm"));
    WipeSecrets();
}

void CChildFrame::WipeSecrets()
{
    for (QString* secret : {&m_password, &m_proxyPassword}) {
        secret->fill(QChar(0));
        secret->clear();
    }
    for (XmlElement* record : {&m_connection, &m_proxy})
        if (XmlElement* e = const_cast<XmlElement*>(record->Find(QStringLiteral("password")))) {
            e->text.fill(QChar(0));
            e->text.clear();
        }
}

QWidget* CChildFrame::Create(QWidget* parent)
{
    auto* frame = new CChildFrame();
    // The plug-ins are there before the login, as their texts may be needed.
    frame->m_plugins.LoadAll();
    frame->PreCreateWindow();
    if (frame->m_loginFailed || frame->OnCreate() != 0) {
        delete frame;  // logs out when a session was opened
        return nullptr;
    }
    if (parent) frame->setParent(parent);
    frame->OnCreateClient();
    return frame;
}

// ---------------------------------------------------------------- window creation

int CChildFrame::OnCreate()
{
    if (m_loginFailed) return 0;
    if (!Bus::Find(QStringLiteral("Tree")) || !Bus::Find(QStringLiteral("Grid"))) {
        ModalSeam::MessageBox(GetMainWindow(), QStringLiteral("Tree or Grid not found!"), QStringLiteral("QUOR"),
                              MB_OK);
        return -1;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(m_statusBar);
    return 0;
}

// ---------------------------------------------------------------- commands

void CChildFrame::BuildCommands()
{
    m_commands[CmdConnectionClose] = {[this] {
                                          if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                                              sub->close();
                                          else
                                              close();
                                      },
                                      {}};
    m_commands[CmdRefreshTree] = {[this] { Refresh(0); }, {}};
    m_commands[CmdRefreshList] = {[this] { OnRefreshGrid(); }, {}};
    m_commands[CmdPreview] = {[this] {
                                  TogglePreviewPane();
                                  if (m_lowerHoldsPreview) PreviewCurrentDocument();
                              },
                              [this](QAction* ui) {
                                  ui->setEnabled(true);
                                  ui->setCheckable(true);
                                  ui->setChecked(m_previewSwitchedOn);
                              }};
    m_commands[CmdPreviewCurrent] = {[this] {
                                         m_previewSwitchedOn = true;
                                         SetPreviewPane(true);
                                         PreviewCurrentDocument();
                                     },
                                     {}};
}

bool CChildFrame::OnCommand(int id)
{
    const auto it = m_commands.find(id);
    if (it == m_commands.end()) return false;
    // A command whose update handler disables it is dropped, as from a menu.
    if (it->second.update) {
        QAction probe;
        it->second.update(&probe);
        if (!probe.isEnabled()) return true;
    }
    it->second.run();
    return true;
}

bool CChildFrame::OnUpdateCommand(int id, QAction* ui)
{
    const auto it = m_commands.find(id);
    if (it == m_commands.end() || !ui) return false;
    if (it->second.update)
        it->second.update(ui);
    else
        ui->setEnabled(true);
    return true;
}

// ---------------------------------------------------------------- window events

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The editors of this connection close first; one that stays open keeps
    // the window open (none can be open before editors exist).
    event->accept();
}

void CChildFrame::focusInEvent(QFocusEvent* event)
{
    // The list is where the keys of a window go first.
    if (CDocumentContainer* list = CurrentList()) list->setFocus();
    QWidget::focusInEvent(event);
    SetHelpPage(QStringLiteral("/doc/users/core/operations/documents/index.htm"));
}

void CChildFrame::timerEvent(QTimerEvent* event)
{
    if (m_pendingTimer && event->timerId() == m_pendingTimer) {
        killTimer(m_pendingTimer);
        m_pendingTimer = 0;
        ShowFolderList();
    }
    QWidget::timerEvent(event);
}


// ---------------------------------------------------------------- fetch workers

int CChildFrame::WorkerCount() const
{
    int n = 0;
    for (const Worker& w : m_workers)
        if (w.thread.joinable()) ++n;
    return n;
}

namespace {
std::atomic<int> g_runningWorkers{0};
}

int CChildFrame::RunningWorkers() { return g_runningWorkers.load(); }

bool CChildFrame::WaitForRunningWorkers(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (g_runningWorkers.load() > 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void CChildFrame::ImageWorkerThread(std::shared_ptr<WorkerShared> shared, std::shared_ptr<std::atomic<bool>> done)
{
    using namespace std::chrono_literals;
    while (shared->stop.load() == 0) {
        for (FileFetchQueue& queue : shared->queues) queue.ProcessOne();
        // Sleeps in short steps so a closing window need not wait the whole pause.
        for (int i = 0; i < 10 && shared->stop.load() == 0; ++i) std::this_thread::sleep_for(50ms);
    }
    done->store(true);
    shared.reset();
    g_runningWorkers.fetch_sub(1);
}

void CChildFrame::StartWorkers()
{
    for (Worker& w : m_workers) {
        if (w.thread.joinable()) continue;
        w.done = std::make_shared<std::atomic<bool>>(false);
        g_runningWorkers.fetch_add(1);
        w.thread = std::thread(&CChildFrame::ImageWorkerThread, m_shared, w.done);
    }
}

void CChildFrame::StopWorkers()
{
    m_shared->stop.store(1);
    for (Worker& w : m_workers) {
        if (!w.thread.joinable()) continue;
        for (int tries = 0; tries < kWorkerJoinTries && !w.done->load(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerJoinPauseMs));
        if (w.done->load()) {
            w.thread.join();
        } else {
            // A download that hangs is not killed: the thread is let go and
            // ends on its own; what it uses it shares, so nothing of it
            // is freed under it, and its result reaches no window.
            qWarning("QUOR: a picture download did not end in time; it is left to finish on its own");
            w.thread.detach();
        }
    }
}

int& CChildFrame::DealingCounter()
{
    static int counter = 0;
    return counter;
}

// ---------------------------------------------------------------- cached server data

void CChildFrame::ForgetSessionCaches(BusHandle session, bool documentsOnly)
{
    if (documentsOnly)
        DocumentCache(session).Clear();
    else
        DropSessionCaches(session);
}

void CChildFrame::ForgetCachedFolder(const DocumentKey& folder) { ForgetCachedDocument(FolderDataCache(m_session), folder); }
