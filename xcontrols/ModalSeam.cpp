#include "xcontrols/ModalSeam.h"
#include "xcontrols/ScreenFit.h"
#include "xcontrols/PageCall.h"
#include "xcontrols/SeamState.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XWin.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ModalSeam {
namespace {
SeamState<ModalResponder, ModalRequest> g_seam;

QStringList ButtonsFor(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {"OK", "Cancel"};
    case MB_ABORTRETRYIGNORE: return {"Abort", "Retry", "Ignore"};
    case MB_YESNOCANCEL: return {"Yes", "No", "Cancel"};
    case MB_YESNO: return {"Yes", "No"};
    case MB_RETRYCANCEL: return {"Retry", "Cancel"};
    default: return {"OK"};
    }
}

// ---- repeats of boxes raised by pages
int g_pageCalls = 0;
QSet<QString> g_pageShowing;        // boxes of page calls showing now
QHash<QString, qint64> g_pageLast;  // when a box of a page call closed or was repeated

qint64 Now()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// What tells two boxes apart for a page's repeats; empty outside page calls
// and off the GUI thread.
QString PageKey(const ModalRequest& r)
{
    auto* app = QCoreApplication::instance();
    if (g_pageCalls == 0 || !app || QThread::currentThread() != app->thread()) return QString();
    return QStringList{r.kind, r.caption, r.text, r.texts.join(u'\n')}.join(QChar(0x1f));
}

bool RepeatsPageBox(const QString& key)
{
    if (key.isEmpty()) return false;
    const qint64 now = Now();
    for (auto it = g_pageLast.begin(); it != g_pageLast.end();)
        it = now - it.value() > kPageRepeatMs ? g_pageLast.erase(it) : std::next(it);
    if (!g_pageShowing.contains(key) && !g_pageLast.contains(key)) return false;
    g_pageLast[key] = now;
    return true;
}

// Marks a page call's box as showing while it lives.
class PageBoxShowing {
public:
    explicit PageBoxShowing(QString key) : m_key(std::move(key))
    {
        if (!m_key.isEmpty()) g_pageShowing.insert(m_key);
    }
    ~PageBoxShowing()
    {
        if (m_key.isEmpty()) return;
        g_pageShowing.remove(m_key);
        g_pageLast[m_key] = Now();
    }
    PageBoxShowing(const PageBoxShowing&) = delete;
    PageBoxShowing& operator=(const PageBoxShowing&) = delete;

private:
    QString m_key;
};

int ClosedWithoutChoice(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

ModalRequest Describe(QDialog* dialog)
{
    ModalRequest r;
    r.kind =
        dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className()) : dialog->objectName();
    r.caption = dialog->windowTitle();
    for (auto* b : dialog->findChildren<QPushButton*>()) r.buttons << b->text();
    for (auto* w : dialog->findChildren<QWidget*>())
        if (XWin::ClassName(w) == u"Static" && !XWin::Text(w).isEmpty()) r.texts << XWin::Text(w);
    r.dialog = dialog;
    return r;
}

int Ask(ModalRequest& r)
{
    const int result = g_seam.Get()(r);
    ModalRequest kept = r;
    kept.dialog = nullptr;  // the dialog does not outlive the call
    g_seam.Keep(kept);
    return result;
}

// A modal window that closes leaves the activation to the window manager.
// Where none hands it back (a bare X server, the offscreen platform) the
// window that was active before stays inactive with no focus widget, and
// the keys typed next reach none of its widgets: an editor's Ctrl+Enter
// right after its script dialog did nothing. That window gets the
// activation back, and with it its focus widget.
class FocusReturn {
public:
    FocusReturn() : m_window(QApplication::activeWindow()), m_focus(QApplication::focusWidget()) {}
    ~FocusReturn()
    {
        const QWidget* now = QApplication::activeWindow();
        if ((now && now->isVisible()) || !m_window || !m_window->isVisible()) return;
        m_window->activateWindow();
        if (m_focus && m_focus->window() == m_window && m_focus->isVisible())
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

int RealMessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style)
{
    // The box belongs to the parent's window: what its event loop runs may
    // close the widget that asked (a list the user left meanwhile), and a
    // box on the stack must not go with its parent.
    QMessageBox box(parent ? parent->window() : nullptr);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B {
        QMessageBox::StandardButton b;
        int id;
    };
    std::vector<B> buttons;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (auto& b : buttons) all |= b.b;
    box.setStandardButtons(all);
    ScreenFit::RoomForTitle(box);
    const FocusReturn focusReturn;
    const int r = box.exec();
    for (auto& b : buttons)
        if (r == b.b) return b.id;
    // Closed by the window manager: the "no" answer of the box.
    return ClosedWithoutChoice(style);
}
}  // namespace

ModalResponder SetResponder(ModalResponder responder) { return g_seam.Set(std::move(responder)); }

bool HasResponder() { return g_seam.Has(); }

int ExecDialog(QDialog* dialog)
{
    if (!dialog) return IDCANCEL;
    ModalRequest r = Describe(dialog);
    const QString key = PageKey(r);
    if (RepeatsPageBox(key)) return IDCANCEL;
    const PageBoxShowing showing(key);
    if (HasResponder()) return Ask(r);
    const FocusReturn focusReturn;
    // An XDialog's own exec comes here; its window runs as a plain dialog.
    if (auto* x = qobject_cast<XDialog*>(dialog)) return x->QDialog::exec();
    return dialog->exec();
}

namespace {
// A worker's box is shown by the GUI thread while the worker waits. The
// hand-over keeps its own state under mutexes, so that each side sees what
// the other wrote through them rather than through Qt's event queue and
// semaphore, which the thread checker cannot see: the call's captures are
// made under the fence the GUI side passes first, the box's words and its
// answer travel under the state's lock.
std::mutex g_workerBoxFence;

int MessageBoxFromWorker(QCoreApplication* app, const QString& text, const QString& caption, unsigned style)
{
    struct State {
        std::mutex lock;
        std::condition_variable done;
        QString text, caption;
        unsigned style = 0;
        bool finished = false;
        int result = IDCANCEL;
    };
    auto state = std::make_shared<State>();
    {
        std::lock_guard l(state->lock);
        state->text = text;
        state->caption = caption;
        state->style = style;
    }
    {
        std::lock_guard fence(g_workerBoxFence);
        QMetaObject::invokeMethod(
            app,
            [state] {
                {
                    std::lock_guard passed(g_workerBoxFence);
                }
                QString words, title;
                unsigned kind = 0;
                {
                    std::lock_guard l(state->lock);
                    words = state->text;
                    title = state->caption;
                    kind = state->style;
                }
                const int answer = MessageBox(nullptr, words, title, kind);
                std::lock_guard l(state->lock);
                state->result = answer;
                state->finished = true;
                state->done.notify_all();
            },
            Qt::QueuedConnection);
    }
    std::unique_lock l(state->lock);
    state->done.wait(l, [&] { return state->finished; });
    return state->result;
}
}  // namespace

int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style)
{
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) return MessageBoxFromWorker(app, text, caption, style);
    ModalRequest r;
    r.kind = QStringLiteral("message");
    r.caption = caption;
    r.text = text;
    r.buttons = ButtonsFor(style);
    r.style = style;
    const QString key = PageKey(r);
    if (RepeatsPageBox(key)) return ClosedWithoutChoice(style);
    const PageBoxShowing showing(key);
    if (HasResponder()) return Ask(r);
    return RealMessageBox(parent, text, caption, style);
}

PageCall::PageCall() { ++g_pageCalls; }

PageCall::~PageCall() { --g_pageCalls; }

QList<ModalRequest> Shown() { return g_seam.Shown(); }

void ClearShown() { g_seam.ClearShown(); }

QWidget* Control(QDialog* dialog, int id) { return XWin::DlgItem(dialog, id); }

bool SetControlText(QDialog* dialog, int id, const QString& text)
{
    QWidget* w = Control(dialog, id);
    if (!w) return false;
    XWin::SetText(w, text);
    return true;
}

bool SetControlCheck(QDialog* dialog, int id, bool checked)
{
    auto* b = qobject_cast<QAbstractButton*>(Control(dialog, id));
    if (!b) return false;
    XWin::SetCheck(b, checked ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

bool SelectControlItem(QDialog* dialog, int id, int index)
{
    QWidget* w = Control(dialog, id);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (index < -1 || index >= c->count()) return false;
        c->setCurrentIndex(index);
        return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        if (index < -1 || index >= l->count()) return false;
        l->setCurrentRow(index);
        return true;
    }
    return false;
}

int PressButton(QDialog* dialog, int id)
{
    auto* b = qobject_cast<QAbstractButton*>(Control(dialog, id));
    if (!b || !b->isEnabled()) return -1;
    bool ended = false;
    int code = -1;
    const auto connection = QObject::connect(dialog, &QDialog::finished, dialog, [&](int r) {
        ended = true;
        code = r;
    });
    b->click();
    QObject::disconnect(connection);
    return ended ? code : -1;
}

ModalResponder Pressing(int id, std::function<void(QDialog*)> fill)
{
    return [id, fill = std::move(fill)](ModalRequest& r) -> int {
        if (!r.dialog) return id;
        if (fill) fill(r.dialog);
        return PressButton(r.dialog, id);
    };
}
}  // namespace ModalSeam
