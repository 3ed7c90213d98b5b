/*
 * Shows how far transfers have come, and turns Escape, the Cancel button and Ctrl+Break into a
 * cancel. The pump's timer calls Service, which takes the requests left as flags in the shared
 * ConnectionProgress and opens, updates or closes the window accordingly. The window answers
 * through the same object: its watchdog only asks for closing by a flag, which the next Service
 * carries out. The pump outlives each window, so the bar's range and position are kept there from
 * one opening to the next.
 */
#include "communicator/CommProgress.h"
#include "bus/CommGui.h"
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
// Ctrl+Break: the break key with Ctrl (X11 gives it as Pause or Cancel).
bool IsCancelKey(const QKeyEvent* key)
{
    // Key_Cancel counts whatever the modifiers, while Pause needs Ctrl, so a plain Pause cancels
    // nothing.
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
    // The range is 0 only until the pump's first opening, which sets it to 20. Later openings find
    // 20, or 100 after a reset, and start with a plain bar and no cycle timer.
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
        // The bar already shows 1, so the first tick of the cycle timer goes on with 2.
        m_pump.position = 2;
        m_cycleTimer = startTimer(iv.cycle);
    }
    raise();
    return true;
}

void CConnectionProgressDialog::BelongTo(QWidget* host)
{
    // Takes back the application modality set in the constructor. Open calls this before Create,
    // so parent and window flags are settled before the window is made.
    setWindowModality(Qt::NonModal);
    if (host) {
        setParent(host, Qt::Widget);
    } else {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
}

void CConnectionProgressDialog::Centre()
{
    const QWidget* host = parentWidget();
    // Only a window that is a child of its host is moved; its position is relative to the host, so
    // the host's own rect is enough. A top-level window keeps its place.
    if (!host || isWindow()) return;
    QRect r = rect();
    r.moveCenter(host->rect().center());
    move(r.topLeft());
    raise();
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
    // Marks news for the watchdog, which closes the window after a period without any.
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

void CConnectionProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is ignored, but Escape with Shift, Ctrl or Alt goes on to the base
    // class.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        OnCancel();
        return;
    }
    XDialog::keyPressEvent(event);
}

void CConnectionProgressDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_cycleTimer) {
        if (QProgressBar* bar = Bar()) bar->setValue(m_pump.position);
        // Runs from 1 to the range and round again: with 20, position 19 gives 20, and 20 gives 20
        // % 20 + 1 = 1. The test keeps a range of 0 out of the modulo.
        m_pump.position = m_pump.range > 0 ? m_pump.position % m_pump.range + 1 : 1;
        return;
    }
    if (event->timerId() == m_watchdogTimer) {
        // A whole period without news closes the window; it is closed from
        // outside its own handlers.
        if (auto owner = m_pump.Owner()) {
            // The mark is cleared at each tick, so the window goes between one and two periods
            // after the last news: a percentage set just after a tick survives the next tick and
            // is missed at the one after.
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
    // A one-pixel pen draws one pixel beyond the rect's width and height, hence the -1: a window
    // 100 wide gets its lines at columns 0 and 99.
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- GUI side

ProgressPump::ProgressPump(std::weak_ptr<ConnectionProgress> owner, QObject* parent)
    : ProgressGuiSide(std::move(owner), parent)
{
    // A filter on the application sees the events of all its GUI objects, so Ctrl+Break is heard
    // whichever window has the focus.
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    SetPollInterval(ConnectionProgress::CurrentIntervals().poll);
}

ProgressPump::~ProgressPump()
{
    // A window still showing goes with the pump, unless the application is
    // already gone (then nothing of it may be touched).
    if (QCoreApplication::instance()) delete m_dialog.data();
    // The owner hears that the GUI side is gone from its base.
    if (auto owner = Owner()) owner->m_showing = false;
}

void ProgressPump::SetPollInterval(std::chrono::milliseconds interval)
{
    // Restarting a timer that already has this interval would only put off its next tick.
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
    // Without a worker's wait, or when no host was found for it, the key cancels from anywhere.
    // The event is not consumed and still reaches its receiver.
    if (event->type() == QEvent::KeyPress && IsCancelKey(static_cast<QKeyEvent*>(event))) {
        // A worker's wait shown in its connection window is cancelled only
        // from there.
        if (!m_workerWait || !m_host || Inside(qobject_cast<QWidget*>(watched)))
            if (auto owner = Owner()) owner->Cancel();
    } else if (event->type() == QEvent::Resize && m_host && watched == m_host && m_dialog) {
        m_dialog->Centre();
    }
    return QObject::eventFilter(watched, event);
}

bool ProgressPump::Inside(const QWidget* widget) const
{
    return widget && m_host && (widget == m_host || m_host->isAncestorOf(widget));
}

namespace {
ProgressPump::WindowFinder g_windowFinder = nullptr;
}

void ProgressPump::SetWindowFinder(WindowFinder finder) { g_windowFinder = finder; }

CConnectionProgressDialog* ProgressPump::DialogOf(const ConnectionProgress& progress)
{
    if (!CommGui::OnGuiThread()) return nullptr;
    auto* pump = qobject_cast<ProgressPump*>(progress.GuiSide());
    return pump ? pump->Dialog() : nullptr;
}

void ProgressPump::Service()
{
    // Holding the owner here keeps it alive for the whole pass, even if other holders let go
    // meanwhile.
    const std::shared_ptr<ConnectionProgress> owner = Owner();
    if (!owner) return;
    if (owner->m_stopped) {
        Close();
        return;
    }
    // Closing comes first and also clears a pending show request, so when both are set at this
    // point no new window opens.
    if (owner->m_closeRequested.exchange(false)) Close();
    if (owner->m_showRequested.exchange(false) && !m_dialog) Open(*owner);
    // Without a window a percentage stays stored, and the pass that opens one applies it at once.
    if (!m_dialog) return;
    if (owner->m_resetRequested.exchange(false)) m_dialog->ResetProgress();
    // -1 means no news. Of several percentages set between two polls only the last is shown, and
    // it follows a reset so that the reset does not wipe it.
    const int percent = owner->m_percent.exchange(-1);
    if (percent >= 0) m_dialog->SetPercent(percent);
}

void ProgressPump::Open(ConnectionProgress& owner)
{
    // A reset asked for before the opening is dropped, as OnInitDialog chooses how the bar starts.
    owner.m_resetRequested = false;
    m_dialog = new CConnectionProgressDialog(*this);
    m_workerWait = owner.WaitingParent() != 0;
    if (m_workerWait) {
        m_host = g_windowFinder ? g_windowFinder(owner.WaitingParent()) : nullptr;
        m_dialog->BelongTo(m_host);
    }
    owner.m_showing = true;
    m_dialog->Create();
    m_dialog->Centre();
    SetPollInterval(ConnectionProgress::CurrentIntervals().sync);
}

void ProgressPump::Close()
{
    if (auto owner = Owner()) {
        owner->m_showing = false;
        // A request made while the window showed is spent with it.
        owner->m_showRequested = false;
        owner->m_resetRequested = false;
        owner->m_percent = -1;
    }
    if (!m_dialog) return;
    CConnectionProgressDialog* dialog = m_dialog;
    // Cleared before the window is destroyed, so that events arriving meanwhile find no dialog to
    // use.
    m_dialog = nullptr;
    dialog->DestroyWindow();
    delete dialog;
    SetPollInterval(ConnectionProgress::CurrentIntervals().poll);
}

// ---------------------------------------------------------------- the module's window

ProgressWindow::ProgressWindow()
{
    // The pump gets only a weak reference and does not keep the shared state alive; once that is
    // gone, Service does nothing.
    SetGuiSideMaker([](std::weak_ptr<ConnectionProgress> owner, QObject* parent) -> ProgressGuiSide* {
        return new ProgressPump(std::move(owner), parent);
    });
}

CConnectionProgressDialog* ProgressWindow::Dialog() const { return ProgressPump::DialogOf(*this); }
