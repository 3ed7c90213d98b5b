#include "CommProgress.h"
#include "BusGlue.h"
#include "CommGui.h"
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <climits>
#include <vector>

namespace {
std::atomic<long long> g_pollMs{500};
std::atomic<long long> g_cycleMs{1000};
std::atomic<long long> g_watchdogMs{2000};
std::atomic<long long> g_syncMs{100};
std::atomic<long long> g_slowTransferMs{3000};

// Pumping a GUI-thread transfer's window at most this often.
constexpr qint64 kGuiPumpEveryMs = 50;

struct Registry {
    std::mutex lock;
    std::vector<std::weak_ptr<ConnectionProgress>> stack;
};
Registry& TheRegistry()
{
    static Registry r;
    return r;
}

QApplication* GuiApp() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Ctrl+Break: the break key with Ctrl (X11 gives it as Pause or Cancel).
bool IsCancelKey(const QKeyEvent* key)
{
    if (key->key() == Qt::Key_Cancel) return true;
    return key->key() == Qt::Key_Pause && (key->modifiers() & Qt::ControlModifier);
}
}  // namespace

// ---------------------------------------------------------------- the window

XDialogTemplate CConnectionProgressDialog::Template()
{
    XDialogTemplate t;
    t.name = QStringLiteral("IDD_COMMUNICATOR_CONNECTION_PROGRESS");
    t.rect = QRect(0, 0, 228, 57);
    t.style = WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    t.exStyle = WS_EX_APPWINDOW;
    t.controls = {
        XT::CText(QStringLiteral("sending_data_please_wait"), IDC_PROGRESS_TEXT, 7, 7, 214, 10),
        XT::Control(QString(), IDC_PROGRESS_BAR, QStringLiteral("msctls_progress32"), PBS_SMOOTH | WS_BORDER, 7, 20,
                    214, 11),
        XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 89, 37, 50, 14),
    };
    return t;
}

CConnectionProgressDialog::CConnectionProgressDialog(ProgressPump& pump) : XDialog(Template()), m_pump(pump)
{
    // No caption; a task bar entry of its own; input to the program's other
    // windows waits while it shows.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
}

CConnectionProgressDialog::~CConnectionProgressDialog() = default;

QProgressBar* CConnectionProgressDialog::Bar() const { return Item<QProgressBar>(IDC_PROGRESS_BAR); }

bool CConnectionProgressDialog::OnInitDialog()
{
    XDialog::OnInitDialog();
    const ConnectionProgress::Intervals iv = ConnectionProgress::CurrentIntervals();
    m_watchdogTimer = startTimer(iv.watchdog);
    QProgressBar* bar = Bar();
    if (m_pump.range != 0) {
        // Reset or driven before: a plain bar.
        if (bar) {
            bar->setRange(0, m_pump.range);
            bar->setValue(0);
        }
    } else {
        // Nothing known yet: the bar cycles.
        m_pump.range = 20;
        if (bar) {
            bar->setRange(0, 20);
            bar->setValue(1);
        }
        m_pump.position = 2;
        m_cycleTimer = startTimer(iv.cycle);
    }
    raise();
    return true;
}

void CConnectionProgressDialog::StopCycling()
{
    if (m_cycleTimer) killTimer(m_cycleTimer);
    m_cycleTimer = 0;
}

void CConnectionProgressDialog::ResetProgress()
{
    StopCycling();
    m_pump.range = 100;
    if (QProgressBar* bar = Bar()) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
}

void CConnectionProgressDialog::SetPercent(int percent)
{
    StopCycling();
    if (auto owner = m_pump.Owner()) owner->m_activity = 1;
    if (QProgressBar* bar = Bar()) {
        bar->setRange(0, 100);
        bar->setValue(std::clamp(percent, 0, 100));
    }
}

void CConnectionProgressDialog::OnOK() {}

void CConnectionProgressDialog::OnCancel()
{
    if (auto owner = m_pump.Owner()) owner->Cancel();
}

void CConnectionProgressDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_cycleTimer) {
        if (QProgressBar* bar = Bar()) bar->setValue(m_pump.position);
        m_pump.position = m_pump.range > 0 ? m_pump.position % m_pump.range + 1 : 1;
        return;
    }
    if (event->timerId() == m_watchdogTimer) {
        // A whole period without news closes the window; it is closed from
        // outside its own handlers.
        if (auto owner = m_pump.Owner()) {
            if (owner->m_activity.load() == 0) owner->m_closeRequested = true;
            owner->m_activity = 0;
        }
        return;
    }
    XDialog::timerEvent(event);
}

void CConnectionProgressDialog::paintEvent(QPaintEvent* event)
{
    XDialog::paintEvent(event);
    // The modal frame the window has without a caption.
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- GUI side

ProgressPump::ProgressPump(std::weak_ptr<ConnectionProgress> owner, QObject* parent)
    : QObject(parent), m_owner(std::move(owner))
{
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    SetPollInterval(ConnectionProgress::CurrentIntervals().poll);
}

ProgressPump::~ProgressPump()
{
    // A window still showing goes with the pump, unless the application is
    // already gone (then nothing of it may be touched).
    if (QCoreApplication::instance()) delete m_dialog.data();
    if (auto owner = m_owner.lock()) {
        owner->m_showing = false;
        owner->PumpGone(this);
    }
}

void ProgressPump::SetPollInterval(std::chrono::milliseconds interval)
{
    if (interval == m_pollInterval && m_pollTimer) return;
    if (m_pollTimer) killTimer(m_pollTimer);
    m_pollInterval = interval;
    m_pollTimer = startTimer(interval);
}

void ProgressPump::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_pollTimer) {
        Service();
        return;
    }
    QObject::timerEvent(event);
}

bool ProgressPump::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && IsCancelKey(static_cast<QKeyEvent*>(event))) {
        if (auto owner = m_owner.lock()) owner->Cancel();
    }
    return QObject::eventFilter(watched, event);
}

void ProgressPump::Service()
{
    const std::shared_ptr<ConnectionProgress> owner = m_owner.lock();
    if (!owner) return;
    if (owner->m_stopped) {
        Close();
        return;
    }
    if (owner->m_closeRequested.exchange(false)) Close();
    if (owner->m_showRequested.exchange(false) && !m_dialog) Open(*owner);
    if (!m_dialog) return;
    if (owner->m_resetRequested.exchange(false)) m_dialog->ResetProgress();
    const int percent = owner->m_percent.exchange(-1);
    if (percent >= 0) m_dialog->SetPercent(percent);
}

void ProgressPump::Open(ConnectionProgress& owner)
{
    owner.m_resetRequested = false;
    owner.m_percent = -1;
    m_dialog = new CConnectionProgressDialog(*this);
    owner.m_showing = true;
    m_dialog->Create();
    SetPollInterval(ConnectionProgress::CurrentIntervals().sync);
}

void ProgressPump::Close()
{
    if (auto owner = m_owner.lock()) {
        owner->m_showing = false;
        // A request made while the window showed is spent with it.
        owner->m_showRequested = false;
        owner->m_resetRequested = false;
        owner->m_percent = -1;
    }
    if (!m_dialog) return;
    CConnectionProgressDialog* dialog = m_dialog;
    m_dialog = nullptr;
    dialog->DestroyWindow();
    delete dialog;
    SetPollInterval(ConnectionProgress::CurrentIntervals().poll);
}

// ---------------------------------------------------------------- shared state

void ConnectionProgress::SetIntervals(const Intervals& iv)
{
    g_pollMs = iv.poll.count();
    g_cycleMs = iv.cycle.count();
    g_watchdogMs = iv.watchdog.count();
    g_syncMs = iv.sync.count();
    g_slowTransferMs = iv.slowTransfer.count();
}

ConnectionProgress::Intervals ConnectionProgress::CurrentIntervals()
{
    Intervals iv;
    iv.poll = std::chrono::milliseconds(g_pollMs.load());
    iv.cycle = std::chrono::milliseconds(g_cycleMs.load());
    iv.watchdog = std::chrono::milliseconds(g_watchdogMs.load());
    iv.sync = std::chrono::milliseconds(g_syncMs.load());
    iv.slowTransfer = std::chrono::milliseconds(g_slowTransferMs.load());
    return iv;
}

ConnectionProgress::~ConnectionProgress() { Stop(); }

std::shared_ptr<ConnectionProgress> ConnectionProgress::Current()
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    for (auto it = r.stack.rbegin(); it != r.stack.rend(); ++it)
        if (auto p = it->lock()) return p;
    return nullptr;
}

void ConnectionProgress::Register(const std::shared_ptr<ConnectionProgress>& progress)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.stack.push_back(progress);
}

void ConnectionProgress::Unregister(const ConnectionProgress* progress)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    std::erase_if(r.stack, [progress](const std::weak_ptr<ConnectionProgress>& w) {
        const auto p = w.lock();
        return !p || p.get() == progress;
    });
}

void ConnectionProgress::EnsurePump()
{
    if (m_stopped) return;
    QApplication* app = GuiApp();
    if (!app) return;
    {
        std::lock_guard lock(m_pumpLock);
        if (m_pumpCreated) return;
        m_pumpCreated = true;
    }
    if (CommGui::OnGuiThread()) {
        CreatePump();
        return;
    }
    std::weak_ptr<ConnectionProgress> self = weak_from_this();
    QMetaObject::invokeMethod(
        app,
        [self] {
            if (auto p = self.lock()) p->CreatePump();
        },
        Qt::QueuedConnection);
}

void ConnectionProgress::CreatePump()
{
    if (m_stopped) return;
    QApplication* app = GuiApp();
    if (!app) return;
    auto* pump = new ProgressPump(weak_from_this(), app);
    std::lock_guard lock(m_pumpLock);
    m_pump = pump;
}

void ConnectionProgress::PumpGone(ProgressPump* pump)
{
    std::lock_guard lock(m_pumpLock);
    if (m_pump == pump) m_pump = nullptr;
}

ProgressPump* ConnectionProgress::GuiPump() const
{
    std::lock_guard lock(m_pumpLock);
    return m_pump;
}

void ConnectionProgress::RequestShow()
{
    if (m_stopped) return;
    m_showRequested = true;
    EnsurePump();
}

void ConnectionProgress::Hide()
{
    m_showRequested = false;
    m_closeRequested = true;
    if (CommGui::OnGuiThread()) Service();
}

void ConnectionProgress::Stop()
{
    m_stopped = true;
    m_showRequested = false;
    m_closeRequested = true;
    if (CommGui::OnGuiThread()) {
        delete GuiPump();
        return;
    }
    // From another thread the GUI side ends itself; a pump already gone
    // drops the call.
    std::lock_guard lock(m_pumpLock);
    if (m_pump) QMetaObject::invokeMethod(m_pump, [pump = m_pump] { pump->deleteLater(); }, Qt::QueuedConnection);
}

void ConnectionProgress::Cancel() { ++m_cancelCount; }

void ConnectionProgress::Service()
{
    if (!CommGui::OnGuiThread()) return;
    if (ProgressPump* pump = GuiPump()) pump->Service();
}

CConnectionProgressDialog* ConnectionProgress::Dialog() const
{
    if (!CommGui::OnGuiThread()) return nullptr;
    ProgressPump* pump = GuiPump();
    return pump ? pump->Dialog() : nullptr;
}

bool ConnectionProgress::BeginRequest(qint64 payloadBytes)
{
    EnsurePump();
    const bool wasShowing = Showing();
    if (payloadBytes > kLargeTransfer) {
        RequestShow();
        if (wasShowing) m_resetRequested = true;
    }
    return wasShowing;
}

void ConnectionProgress::EndRequest(bool wasShowing)
{
    if (!wasShowing) Hide();
}

int ConnectionProgress::OnTransferProgress(const Transfer& transfer, qint64 downloadTotal, qint64 downloaded,
                                           qint64 uploadTotal, qint64 uploaded)
{
    if (!transfer.progress) {
        // No window to drive; the parent still hears of the transfer.
        if (transfer.parent) {
            DataStruct range = MakeCommand(u"SetProgressbarRange");
            range.value = int(std::min<qint64>(downloadTotal + uploadTotal, INT_MAX));
            Bus::Send(transfer.parent, &range, nullptr);
            DataStruct position = MakeCommand(u"SetProgressbarPosition");
            position.value = int(std::min<qint64>(downloaded + uploaded, INT_MAX));
            Bus::Send(transfer.parent, &position, nullptr);
        }
        return 0;
    }
    return transfer.progress->Progress(transfer, downloadTotal + uploadTotal, downloaded + uploaded);
}

int ConnectionProgress::Progress(const Transfer& transfer, qint64 total, qint64 done)
{
    // A press since the transfer started aborts it.
    if (m_cancelCount.load() != transfer.cancelMark) return 1;

    if (total > kLargeTransfer) {
        if (!Showing()) {
            RequestShow();
        } else {
            m_activity = 1;
            m_percent = int(std::clamp<qint64>(done * 100 / total, 0, 100));
        }
    }
    // A transfer that runs long shows the window (and with it Cancel)
    // whatever its size, and keeps it open while it runs.
    if (transfer.started != std::chrono::steady_clock::time_point() &&
        std::chrono::steady_clock::now() - transfer.started >= std::chrono::milliseconds(g_slowTransferMs.load())) {
        if (Showing()) {
            m_activity = 1;
        } else if (!ShowRequested()) {
            RequestShow();
            transfer.askedForWindow = true;
        }
    }
    // A transfer on the GUI thread keeps its window alive: the window opens
    // and moves with it, and now and then it paints and takes the Cancel
    // button.
    const bool pumpGui = CommGui::OnGuiThread() && (ShowRequested() || Showing());
    if (pumpGui) Service();

    if (transfer.parent) {
        DataStruct range = MakeCommand(u"SetProgressbarRange");
        range.value = int(std::min<qint64>(total, INT_MAX));
        Bus::Send(transfer.parent, &range, nullptr);
        DataStruct position = MakeCommand(u"SetProgressbarPosition");
        position.value = int(std::min<qint64>(done, INT_MAX));
        Bus::Send(transfer.parent, &position, nullptr);
    }

    if (pumpGui) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - m_lastGuiPumpMs.load() >= kGuiPumpEveryMs) {
            m_lastGuiPumpMs = now;
            QCoreApplication::processEvents(Showing() ? QEventLoop::AllEvents
                                                      : QEventLoop::ExcludeUserInputEvents);
            if (m_cancelCount.load() != transfer.cancelMark) return 1;
        }
    }
    return 0;
}
