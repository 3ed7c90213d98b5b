/*
 * Attaches an object to a widget and lets it see the widget's events first. The widget holds the
 * object in a property, which FromHandlePermanent reads; the object holds the widget in a
 * QPointer, which turns null when the widget dies. Between SubclassWindow and UnsubclassWindow,
 * events run through eventFilter to WindowProc.
 */
#include "xcontrols/XWnd.h"
#include "xcontrols/XWin.h"
#include <QEvent>
#include <QVariant>

namespace {
constexpr char kObjectProperty[] = "winObject";
}

XWnd::XWnd() = default;

XWnd::~XWnd() { UnsubclassWindow(); }

bool XWnd::SubclassWindow(QWidget* w)
{
    // m_wnd is checked too: an object serves one widget at a time and must detach before it takes
    // another.
    if (!w || m_wnd || FromHandlePermanent(w)) return false;
    m_wnd = w;
    PreSubclassWindow();
    // PreSubclassWindow may detach again; then neither property nor event filter is set.
    if (!m_wnd) return false;
    w->setProperty(kObjectProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    w->installEventFilter(this);
    return true;
}

bool XWnd::SubclassDlgItem(int id, QWidget* parent)
{
    return SubclassWindow(parent ? XWin::DlgItem(parent, id) : nullptr);
}

QWidget* XWnd::UnsubclassWindow()
{
    QWidget* w = m_wnd.data();
    m_wnd = nullptr;
    if (w) {
        w->removeEventFilter(this);
        // The destructor comes here too, so the property must not keep pointing at an object about
        // to be destroyed.
        if (w->property(kObjectProperty).value<QObject*>() == this) w->setProperty(kObjectProperty, QVariant());
        w->update();
    }
    return w;
}

XWnd* XWnd::FromHandlePermanent(const QWidget* w)
{
    if (!w) return nullptr;
    return qobject_cast<XWnd*>(w->property(kObjectProperty).value<QObject*>());
}

int XWnd::GetDlgCtrlID() const { return XWin::Id(m_wnd); }
std::uint32_t XWnd::GetStyle() const { return m_wnd ? XWin::Style(m_wnd) : 0; }
std::uint32_t XWnd::GetExStyle() const { return m_wnd ? XWin::ExStyle(m_wnd) : 0; }

void XWnd::ModifyStyle(std::uint32_t remove, std::uint32_t add)
{
    if (m_wnd) XWin::ModifyStyle(m_wnd, remove, add);
}

QString XWnd::GetWindowText() const { return m_wnd ? XWin::Text(m_wnd) : QString(); }

void XWnd::SetWindowText(const QString& text)
{
    if (m_wnd) XWin::SetText(m_wnd, text);
}

QWidget* XWnd::GetParent() const { return m_wnd ? m_wnd->parentWidget() : nullptr; }
bool XWnd::IsWindowEnabled() const { return m_wnd && m_wnd->isEnabled(); }

void XWnd::Invalidate()
{
    if (m_wnd) m_wnd->update();
}

bool XWnd::WindowProc(QEvent*) { return false; }

bool XWnd::OnReflect(int) { return false; }

bool XWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_wnd.data()) return false;
    return WindowProc(event);
}

void XWinReflect(XWnd* wnd, int code)
{
    if (wnd) wnd->OnReflect(code);
}
