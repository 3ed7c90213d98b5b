#pragma once
// The connection progress window: one per module, shown while a large or
// long transfer runs or while another module asks for it. It lives on the GUI
// thread; transfers and other threads reach it only through the flags of its
// ConnectionProgress, which a GUI timer reads (a second UI thread is not
// possible with Qt).
#include "communicator/ConnectionProgress.h"
#include "xcontrols/XDialog.h"
#include <QPointer>

class QProgressBar;
class ProgressPump;

// "IDD_COMMUNICATOR_CONNECTION_PROGRESS": a centred static text, a smooth bar
// and a Cancel button, without caption. Built and run by the GUI side of the
// progress window.
class CConnectionProgressDialog : public XDialog {
    Q_OBJECT
public:
    enum : int { IDC_PROGRESS_TEXT = 3006, IDC_PROGRESS_BAR = 1050 };
    static XDialogTemplate Template();

    explicit CConnectionProgressDialog(ProgressPump& pump);
    ~CConnectionProgressDialog() override;

    // Back to a bar of 0..100 at 0, no cycling.
    void ResetProgress();
    // A percentage: no cycling, bar 0..100 at percent.
    void SetPercent(int percent);

    QProgressBar* Bar() const;
    bool Cycling() const { return m_cycleTimer != 0; }

    // The wait of a worker's transfer: a part of the connection window host,
    // over its middle, which holds no input of the program's other windows.
    // Without a host: a window of its own that holds none either.
    void BelongTo(QWidget* host);
    // Over the middle of its host again (the host changed its size).
    void Centre();

protected:
    bool OnInitDialog() override;
    void OnOK() override;      // Enter does not end it
    void OnCancel() override;  // cancels the transfers under way; the window stays
    // Escape cancels too, also where the window is a part of a connection
    // window (a dialog inside another leaves Escape to the outer one).
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StopCycling();

    ProgressPump& m_pump;
    int m_cycleTimer = 0;
    int m_watchdogTimer = 0;
};

// The GUI side of the progress window: its poll timer, the Ctrl+Break
// filter, the window and what the window keeps from one opening to the next.
class ProgressPump : public ProgressGuiSide {
    Q_OBJECT
public:
    ProgressPump(std::weak_ptr<ConnectionProgress> owner, QObject* parent);
    ~ProgressPump() override;

    void Service() override;
    CConnectionProgressDialog* Dialog() const { return m_dialog; }
    // The showing window of a progress (a worker's wait too); null when none.
    static CConnectionProgressDialog* DialogOf(const ConnectionProgress& progress);

    // How the wait of a worker's transfer finds the connection window it
    // belongs to (the module asks that window's handle); null: none.
    using WindowFinder = QWidget* (*)(BusHandle parent);
    static void SetWindowFinder(WindowFinder finder);

    // Kept across openings, as one window object would keep them.
    int range = 0;
    int position = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Open(ConnectionProgress& owner);
    bool Inside(const QWidget* widget) const;
    void Close();
    void SetPollInterval(std::chrono::milliseconds interval);

    int m_pollTimer = 0;
    std::chrono::milliseconds m_pollInterval{0};
    QPointer<CConnectionProgressDialog> m_dialog;
    QPointer<QWidget> m_host;  // the connection window a worker's wait shows in
    bool m_workerWait = false;
};

// The module's progress window: the shared state with its window, and the
// maker of its GUI side.
class ProgressWindow : public ConnectionProgress {
public:
    ProgressWindow();
    // GUI thread: the showing window, null when none.
    CConnectionProgressDialog* Dialog() const;
};
