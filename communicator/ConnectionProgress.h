#pragma once
// The shared state of the connection progress window: show and close
// requests, percentage, watchdog activity and cancel presses, written by any
// thread (transfers report through libcurl's progress callback). The window
// itself lives on the GUI thread in the module (CommProgress.h): this part
// needs Qt Core only, and a GUI side the module installs reads the flags.
//
// Cancel: the window's Cancel button, Escape in the window and Ctrl+Break
// count presses; a transfer aborts when a press came after it started, so a
// press before a request does not cancel it. The program's end stops every
// transfer alike (bus/ServerWait.h).
#include "bus/DataStruct.h"
#include <QObject>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class ConnectionProgress;

// The GUI side of a progress window: made, serviced and deleted on the GUI
// thread only; tells its owner when it goes.
class ProgressGuiSide : public QObject {
public:
    ProgressGuiSide(std::weak_ptr<ConnectionProgress> owner, QObject* parent);
    ~ProgressGuiSide() override;
    // Takes up what other threads asked for.
    virtual void Service() = 0;
    std::shared_ptr<ConnectionProgress> Owner() const { return m_owner.lock(); }

private:
    std::weak_ptr<ConnectionProgress> m_owner;
};

class ConnectionProgress : public std::enable_shared_from_this<ConnectionProgress> {
public:
    // Transfers above this many bytes show the window and their percentage.
    static constexpr qint64 kLargeTransfer = 0x8000;

    struct Intervals {
        std::chrono::milliseconds poll{500};           // how often a show request is looked at
        std::chrono::milliseconds cycle{1000};         // one step of the cycling bar
        std::chrono::milliseconds watchdog{2000};      // a showing window without news closes after two
        std::chrono::milliseconds sync{100};           // how often a showing window takes up news
        std::chrono::milliseconds slowTransfer{3000};  // a transfer running this long shows the window
    };
    // Tests shorten them; they apply to windows opened afterwards.
    static void SetIntervals(const Intervals& intervals);
    static Intervals CurrentIntervals();

    ConnectionProgress() = default;
    virtual ~ConnectionProgress();
    ConnectionProgress(const ConnectionProgress&) = delete;
    ConnectionProgress& operator=(const ConnectionProgress&) = delete;

    // The window transfers report to: the newest registered one still alive.
    static std::shared_ptr<ConnectionProgress> Current();
    // The progress a transfer reports to. A transfer a worker runs for a
    // connection window (its parent) has a wait of that window's own, which
    // shows over that window only and leaves the program's other windows
    // their input; a transfer the GUI thread waits for (its own, or one in
    // the work of its RunAway), or of nobody's window, reports to the
    // registered window, which holds all input while it shows.
    static std::shared_ptr<ConnectionProgress> ForTransfer(BusHandle parent);
    // The wait of the workers' transfers for the window parent (made at the
    // first ask; it keeps the intervals, the GUI side and the Cancel presses
    // of its own).
    std::shared_ptr<ConnectionProgress> WorkerWait(BusHandle parent);
    // The window has gone (its session closed): its wait is forgotten.
    void DropWorkerWait(BusHandle parent);
    // The connection window whose workers this wait serves; 0 for the
    // registered window.
    BusHandle WaitingParent() const { return m_parent; }
    static void Register(const std::shared_ptr<ConnectionProgress>& progress);
    static void Unregister(const ConnectionProgress* progress);

    // From any thread.
    void RequestShow();  // opens within one poll interval
    void Hide();         // drops a request and closes a showing window
    bool ShowRequested() const { return m_showRequested.load(); }
    bool Showing() const { return m_showing.load(); }
    // No more windows: closes a showing one and ends the GUI side.
    void Stop();
    bool Stopped() const { return m_stopped.load(); }

    // The Cancel button, Escape and Ctrl+Break.
    void Cancel();
    quint64 CancelMark() const { return m_cancelCount.load(); }

    // What one transfer tells its progress hook.
    struct Transfer {
        BusHandle parent = 0;        // receives "SetProgressbarRange"/"SetProgressbarPosition"; 0: nobody
        quint64 cancelMark = 0;      // presses counted when the transfer started
        std::uint64_t stopMark = 0;  // the program's stop mark when it started (ServerWait::StopMark)
        std::shared_ptr<ConnectionProgress> progress;
        std::chrono::steady_clock::time_point started{};  // when the transfer began
        // Whether the transfer is to stop now: a Cancel press of its window
        // since it began, or the program's end. Set when the end stopped it
        // (only the transfer's own thread asks).
        bool Stopped() const;
        mutable bool stoppedByEnd = false;
        // Set when the transfer asked for the window because it ran long
        // (only the transfer's own thread touches it).
        mutable bool askedForWindow = false;
        // Set when the GUI thread waits for the transfer (CommGui::HooksRun):
        // the progress callback then leaves the parent's notifications and
        // the window to the GUI thread, which takes them up with Relay.
        struct Relayed {
            std::mutex lock;
            qint64 total = 0;
            qint64 done = 0;
            bool fresh = false;
        };
        std::shared_ptr<Relayed> relay;
    };
    // Transfers above kLargeTransfer bytes, and transfers running longer
    // than the slowTransfer interval whatever their size, show the window.
    // Around one request: a payload above kLargeTransfer asks for the
    // window; a window that was not showing at the start is closed at the end.
    // BeginRequest returns whether it was showing.
    bool BeginRequest(qint64 payloadBytes);
    void EndRequest(bool wasShowing);
    // libcurl's progress, on the transfer's thread; non-zero aborts it.
    static int OnTransferProgress(const Transfer& transfer, qint64 downloadTotal, qint64 downloaded, qint64 uploadTotal,
                                  qint64 uploaded);

    // GUI thread, while it waits for a relayed transfer: the window takes up
    // what the transfer asked for, and the parent hears the newest size and
    // position, as it would from a transfer on this thread.
    static void Relay(const Transfer& transfer);
    // Whether the window of a relayed transfer shows (it is application-
    // modal: input then goes only to it, for Cancel).
    static bool WindowShowing(const Transfer& transfer);

    // The maker of the GUI side (the window's timer and the window), which
    // the module installs; without one nothing is shown.
    using GuiSideMaker = ProgressGuiSide* (*)(std::weak_ptr<ConnectionProgress> owner, QObject* parent);
    static void SetGuiSideMaker(GuiSideMaker maker);

    // Makes the GUI side (at once on the GUI thread, else handed over).
    void EnsurePump();
    // GUI thread: takes up what other threads asked for now.
    void Service();

protected:
    // GUI thread: the GUI side, null when none.
    ProgressGuiSide* GuiSide() const;

private:
    friend class ProgressGuiSide;
    friend class ProgressPump;
    friend class CConnectionProgressDialog;
    void CreatePump();
    void PumpGone(ProgressGuiSide* pump);
    int Progress(const Transfer& transfer, qint64 total, qint64 done);

    std::atomic<bool> m_showRequested{false};
    std::atomic<bool> m_closeRequested{false};
    std::atomic<bool> m_showing{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_resetRequested{false};
    std::atomic<int> m_percent{-1};  // a percentage waiting for the window, -1 none
    std::atomic<int> m_activity{1};  // 1 after news; the watchdog clears it
    std::atomic<quint64> m_cancelCount{0};

    mutable std::mutex m_pumpLock;
    bool m_pumpCreated = false;
    ProgressGuiSide* m_pump = nullptr;  // lives on the GUI thread

    BusHandle m_parent = 0;
    std::mutex m_waitsLock;
    std::map<BusHandle, std::shared_ptr<ConnectionProgress>> m_workerWaits;
};
