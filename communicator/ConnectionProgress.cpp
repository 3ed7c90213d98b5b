/*
 * Carries the state of the connection progress window between the threads that run transfers and
 * the GUI thread that owns the window. A transfer picks its progress object through ForTransfer,
 * and its callback enters at OnTransferProgress, which checks for a stop, sets atomic flags and
 * the percentage, and tells the parent window. The GUI side is made at most once per object, by
 * EnsurePump, and its Service takes up those flags. When the GUI thread itself waits for a
 * transfer, the numbers go through a shared relay record that Relay empties there. After Stop no
 * new window is asked for.
 */
#include "communicator/ConnectionProgress.h"
#include "bus/BusGlue.h"
#include "bus/CommGui.h"
#include "bus/ServerWait.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <algorithm>
#include <climits>
#include <vector>

namespace {
// The starting values match the defaults of Intervals. Each is an atomic of its own, read without
// a lock; the five are not set as one step.
std::atomic<long long> g_progressPollMs{500};
std::atomic<long long> g_cycleMs{1000};
std::atomic<long long> g_watchdogMs{2000};
std::atomic<long long> g_syncMs{100};
std::atomic<long long> g_slowTransferMs{3000};

struct Registry {
    std::mutex lock;
    std::vector<std::weak_ptr<ConnectionProgress>> stack;
};
// Built at the first call, so a registration during static initialisation finds it ready.
Registry& TheRegistry()
{
    static Registry r;
    return r;
}

ConnectionProgress::GuiSideMaker g_guiSideMaker = nullptr;

// The widget application, when there is one (known by name: Qt Core only).
QCoreApplication* GuiApp()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QApplication") ? app : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- GUI side

ProgressGuiSide::ProgressGuiSide(std::weak_ptr<ConnectionProgress> owner, QObject* parent)
    : QObject(parent), m_owner(std::move(owner))
{}

ProgressGuiSide::~ProgressGuiSide()
{
    // While the owner is being destroyed its weak pointer no longer locks, so PumpGone is not
    // called back into it.
    if (auto owner = m_owner.lock()) owner->PumpGone(this);
}

// ---------------------------------------------------------------- shared state

void ConnectionProgress::SetIntervals(const Intervals& iv)
{
    g_progressPollMs = iv.poll.count();
    g_cycleMs = iv.cycle.count();
    g_watchdogMs = iv.watchdog.count();
    g_syncMs = iv.sync.count();
    g_slowTransferMs = iv.slowTransfer.count();
}

ConnectionProgress::Intervals ConnectionProgress::CurrentIntervals()
{
    Intervals iv;
    iv.poll = std::chrono::milliseconds(g_progressPollMs.load());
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
    // Searched from the newest, skipping those already destroyed: with A and then B registered and
    // B gone, A is returned.
    for (auto it = r.stack.rbegin(); it != r.stack.rend(); ++it)
        if (auto p = it->lock()) return p;
    return nullptr;
}

std::shared_ptr<ConnectionProgress> ConnectionProgress::ForTransfer(BusHandle parent)
{
    std::shared_ptr<ConnectionProgress> registered = Current();
    if (!registered || !parent || CommGui::GuiThreadWaits()) return registered;
    return registered->WorkerWait(parent);
}

// The map entry starts out null and is filled at the first ask, so every worker transfer of one
// parent shares one wait until DropWorkerWait.
std::shared_ptr<ConnectionProgress> ConnectionProgress::WorkerWait(BusHandle parent)
{
    std::lock_guard lock(m_waitsLock);
    std::shared_ptr<ConnectionProgress>& wait = m_workerWaits[parent];
    if (!wait) {
        wait = std::make_shared<ConnectionProgress>();
        wait->m_parent = parent;
        // A wait made after the stop starts stopped, so its RequestShow and EnsurePump return at
        // once.
        if (m_stopped) wait->m_stopped = true;
    }
    return wait;
}

void ConnectionProgress::DropWorkerWait(BusHandle parent)
{
    // Declared outside the locked block: Hide, and the destructor if this was the last reference,
    // run with m_waitsLock released.
    std::shared_ptr<ConnectionProgress> gone;
    {
        std::lock_guard lock(m_waitsLock);
        const auto it = m_workerWaits.find(parent);
        if (it == m_workerWaits.end()) return;
        gone = std::move(it->second);
        m_workerWaits.erase(it);
    }
    // A transfer still under way keeps it; its window closes.
    gone->Hide();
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
    // Entries whose object has died are swept out along with the one asked for.
    std::erase_if(r.stack, [progress](const std::weak_ptr<ConnectionProgress>& w) {
        const auto p = w.lock();
        return !p || p.get() == progress;
    });
}

void ConnectionProgress::SetGuiSideMaker(GuiSideMaker maker) { g_guiSideMaker = maker; }

void ConnectionProgress::EnsurePump()
{
    if (m_stopped) return;
    QCoreApplication* app = GuiApp();
    // Returns before m_pumpCreated is set, so a call made once the widget application exists can
    // still make the GUI side.
    if (!app) return;
    {
        std::lock_guard lock(m_pumpLock);
        if (m_pumpCreated) return;
        // Claimed under the lock before the work is done: of two threads arriving together only
        // one goes on to create the GUI side.
        m_pumpCreated = true;
    }
    if (CommGui::OnGuiThread()) {
        CreatePump();
        return;
    }
    // Through the GUI hand-over, whose fence makes the capture written here
    // visible to the GUI thread that reads it.
    std::weak_ptr<ConnectionProgress> self = weak_from_this();
    // The capture is weak, so a progress destroyed before the GUI thread gets here is not kept
    // alive and nothing is made for it.
    CommGui::RunOnGuiLater([self] {
        if (auto p = self.lock()) p->CreatePump();
    });
}

void ConnectionProgress::CreatePump()
{
    // Asked again, as Stop may have come between the hand-over and this call.
    if (m_stopped) return;
    QCoreApplication* app = GuiApp();
    if (!app || !g_guiSideMaker) return;
    ProgressGuiSide* pump = g_guiSideMaker(weak_from_this(), app);
    std::lock_guard lock(m_pumpLock);
    m_pump = pump;
}

void ConnectionProgress::PumpGone(ProgressGuiSide* pump)
{
    std::lock_guard lock(m_pumpLock);
    if (m_pump == pump) m_pump = nullptr;
}

ProgressGuiSide* ConnectionProgress::GuiSide() const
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

// The request is withdrawn before the close is asked for, so the close is not followed by the old
// request. Off the GUI thread the flags wait for the GUI side's next Service.
void ConnectionProgress::Hide()
{
    m_showRequested = false;
    m_closeRequested = true;
    if (CommGui::OnGuiThread()) Service();
}

void ConnectionProgress::Stop()
{
    std::map<BusHandle, std::shared_ptr<ConnectionProgress>> waits;
    {
        std::lock_guard lock(m_waitsLock);
        waits.swap(m_workerWaits);
    }
    // Stopped after the map was emptied and the lock released; each wait takes its own locks.
    for (auto& [parent, wait] : waits) wait->Stop();
    m_stopped = true;
    m_showRequested = false;
    m_closeRequested = true;
    if (CommGui::OnGuiThread()) {
        // GuiSide has released m_pumpLock by the time the delete runs. Holding it here would
        // deadlock, as the destructor takes the same lock in PumpGone.
        delete GuiSide();
        return;
    }
    // From another thread the GUI side ends itself; a pump already gone
    // drops the call.
    std::lock_guard lock(m_pumpLock);
    if (m_pump)
        QMetaObject::invokeMethod(
            m_pump, [pump = m_pump] { pump->deleteLater(); }, Qt::QueuedConnection);
}

void ConnectionProgress::Cancel() { ++m_cancelCount; }

void ConnectionProgress::Service()
{
    if (!CommGui::OnGuiThread()) return;
    if (ProgressGuiSide* pump = GuiSide()) pump->Service();
}

bool ConnectionProgress::BeginRequest(qint64 payloadBytes)
{
    EnsurePump();
    // Read before RequestShow, since EndRequest needs the state from before this request: a window
    // opened by an outer request must outlive the inner one.
    const bool wasShowing = Showing();
    // 32768 bytes do not ask for the window, 32769 do. The reset is only for a window already
    // open, which may still show an earlier transfer.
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

namespace {
// The parent hears of the transfer, on the thread the transfer belongs to.
void TellParent(const ConnectionProgress::Transfer& transfer, qint64 total, qint64 done)
{
    // Only the newest numbers are kept: several reports between two Relay calls reach the parent
    // as one.
    if (transfer.relay) {
        std::lock_guard lock(transfer.relay->lock);
        transfer.relay->total = total;
        transfer.relay->done = done;
        transfer.relay->fresh = true;
        return;
    }
    if (!transfer.parent) return;
    DataStruct range = MakeCommand(u"SetProgressbarRange");
    // The record carries an int, so larger sizes are capped: 3000000000 bytes go out as
    // 2147483647.
    range.value = int(std::min<qint64>(total, INT_MAX));
    Bus::Send(transfer.parent, &range, nullptr);
    DataStruct position = MakeCommand(u"SetProgressbarPosition");
    position.value = int(std::min<qint64>(done, INT_MAX));
    Bus::Send(transfer.parent, &position, nullptr);
}
}  // namespace

bool ConnectionProgress::Transfer::Stopped() const
{
    // Looked at before the Cancel count, so that a transfer hit by both is marked as stopped by
    // the end.
    if (ServerWait::Abandoning() || ServerWait::StopMark() != stopMark) {
        stoppedByEnd = true;
        return true;
    }
    // Any difference counts: started at mark 3, one press makes it 4 and the transfer stops.
    return progress && progress->CancelMark() != cancelMark;
}

int ConnectionProgress::OnTransferProgress(const Transfer& transfer, qint64 downloadTotal, qint64 downloaded,
                                           qint64 uploadTotal, qint64 uploaded)
{
    if (transfer.Stopped()) return 1;
    if (!transfer.progress) {
        // No window to drive; the parent still hears of the transfer.
        TellParent(transfer, downloadTotal + uploadTotal, downloaded + uploaded);
        return 0;
    }
    return transfer.progress->Progress(transfer, downloadTotal + uploadTotal, downloaded + uploaded);
}

void ConnectionProgress::Relay(const Transfer& transfer)
{
    if (!transfer.relay || !CommGui::OnGuiThread()) return;
    qint64 total = 0;
    qint64 done = 0;
    bool fresh = false;
    {
        std::lock_guard lock(transfer.relay->lock);
        // Taken and cleared under the lock, so one report is passed on once. The sends below run
        // after the lock is released and do not hold up the transfer's thread.
        fresh = std::exchange(transfer.relay->fresh, false);
        total = transfer.relay->total;
        done = transfer.relay->done;
    }
    if (ConnectionProgress* progress = transfer.progress.get())
        if (progress->ShowRequested() || progress->Showing()) progress->Service();
    if (fresh) {
        // A transfer without a relay makes TellParent send directly instead of writing the numbers
        // back into the relay.
        Transfer direct;
        direct.parent = transfer.parent;
        TellParent(direct, total, done);
    }
}

bool ConnectionProgress::WindowShowing(const Transfer& transfer)
{
    return transfer.progress && transfer.progress->Showing();
}

int ConnectionProgress::Progress(const Transfer& transfer, qint64 total, qint64 done)
{
    if (total > kLargeTransfer) {
        // The percentage waits for a window that is still opening: a
        // transfer on another thread may be done sending before it shows.
        if (Showing())
            m_activity = 1;
        else
            RequestShow();
        // The size check above rules out a division by zero. 49152 of 65536 bytes give 75; the
        // clamp holds the result to 0 to 100 whatever is reported.
        m_percent = int(std::clamp<qint64>(done * 100 / total, 0, 100));
    }
    // A transfer that runs long shows the window (and with it Cancel)
    // whatever its size, and keeps it open while it runs.
    if (transfer.started != std::chrono::steady_clock::time_point() &&
        std::chrono::steady_clock::now() - transfer.started >= std::chrono::milliseconds(g_slowTransferMs.load())) {
        if (Showing()) {
            m_activity = 1;
        } else if (!ShowRequested()) {
            // Reached only when no request is pending, so askedForWindow marks the transfer whose
            // slowness opened the window, not one that found it already asked for.
            RequestShow();
            transfer.askedForWindow = true;
        }
    }
    // The window of a transfer the GUI thread waits for opens and moves with
    // the GUI thread's wait (Relay); the parent hears of it there too.
    TellParent(transfer, total, done);
    return 0;
}
