/*
 * Keeps a strip of tabs in step with the MDI child windows of the main frame and lays it out above
 * the MDI area. Update compares the area's window list with m_entries, whose index is also the tab
 * index in the control, and asks the frame for a new layout when something changed. A 500 ms timer
 * runs it, and filtered events or the area's activation signal queue it sooner. In the other
 * direction, a tab picked in the strip activates its window. Attach must come first, because the
 * workspace reaches the frame and MDI area through its owner.
 */
#include "QUOR/TabWorkspace.h"
#include "bus/DisplayText.h"
#include "QUOR/MainFrame.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XWin.h"
#include <QChildEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kTabControlId = 1000;
constexpr int kLineId = 0xFFFF;
constexpr std::chrono::milliseconds kUpdateInterval{500};
constexpr int kIconSize = 16;
}  // namespace

// ---------------------------------------------------------------- CLineStatic

CLineStatic::CLineStatic(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    XWin::SetId(this, kLineId);
    setFocusPolicy(Qt::NoFocus);
}

void CLineStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A 3-pixel grey line centred on row 1, then a lighter bottom row.
    p.fillRect(QRect(0, 0, width(), 3), QColor(128, 128, 128));
    // Overpaints the third of the rows just filled. The two fills cover exactly kHeight rows, so a
    // taller line would need more painting: with the opaque attribute nothing else fills the rest.
    p.fillRect(QRect(0, 2, width(), 1), QColor(184, 184, 184));
}

// ---------------------------------------------------------------- CTabWorkspace

CTabWorkspace::CTabWorkspace(CTabClientWnd* owner) : m_owner(owner)
{
    m_timer.setInterval(kUpdateInterval);
    connect(&m_timer, &QTimer::timeout, this, &CTabWorkspace::Update);
}

CTabWorkspace::~CTabWorkspace() { Destroy(); }

bool CTabWorkspace::Create(QWidget* parent)
{
    if (!parent || IsAttached()) return false;
    if (!XTabCtrl::Create(WS_CHILD | WS_VISIBLE | TCS_FOCUSNEVER | TCS_HOTTRACK, QRect(), parent, kTabControlId))
        return false;
    Tabs()->setFocusPolicy(Qt::NoFocus);
    m_icons.clear();
    m_images.clear();
    Tabs()->SetImageList(m_images);
    m_timer.start();
    return true;
}

void CTabWorkspace::Destroy()
{
    m_timer.stop();
    m_entries.clear();
    m_icons.clear();
    m_images.clear();
    // The control is detached from this object first, then its widget is deleted. On teardown this
    // method runs twice, from Detach and again from the destructor.
    delete UnsubclassWindow();
}

std::chrono::milliseconds CTabWorkspace::UpdateInterval() const { return m_timer.intervalAsDuration(); }

void CTabWorkspace::SetUpdateInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }

// Queued, so a caller inside an event handler returns before the window list is read. Calls are
// not merged: each one queues its own Update.
void CTabWorkspace::PostUpdate() { QMetaObject::invokeMethod(this, &CTabWorkspace::Update, Qt::QueuedConnection); }

QMdiArea* CTabWorkspace::Mdi() const
{
    CMainFrame* frame = m_owner ? m_owner->Frame() : nullptr;
    return frame ? frame->MdiClient() : nullptr;
}

QString CTabWorkspace::ClassNameOf(const QMdiSubWindow* window)
{
    const QWidget* inner = window->widget();
    return QString::fromLatin1((inner ? inner->metaObject() : window->metaObject())->className());
}

QString CTabWorkspace::TabText(const QMdiSubWindow* window)
{
    if (!window) return {};
    const QWidget* inner = window->widget();
    QString text = inner ? inner->windowTitle() : QString();
    if (text.isEmpty()) text = window->windowTitle();
    return Bus::DisplayText(text);
}

int CTabWorkspace::FindTab(const QMdiSubWindow* window) const
{
    // The QPointer must still be set as well, so the entry of a destroyed window never matches,
    // even though its id keeps the old address.
    if (!window) return -1;
    // The class is compared too: a new window at the address of a closed one is not its tab.
    const QString cls = ClassNameOf(window);
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == window && m_entries[i].window && m_entries[i].className == cls) return i;
    return -1;
}

QMdiSubWindow* CTabWorkspace::WindowAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index].window.data() : nullptr;
}

QString CTabWorkspace::TextAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index].text : QString();
}

// Asks the control itself, since m_entries does not hold the image index.
int CTabWorkspace::ImageAt(int index) const
{
    TCITEM item;
    if (!Tabs() || !Tabs()->GetItem(index, &item)) return -1;
    return item.image;
}

int CTabWorkspace::ImageFor(const QMdiSubWindow* window)
{
    const QWidget* inner = window->widget();
    QIcon icon = inner ? inner->windowIcon() : QIcon();
    if (icon.isNull()) icon = window->windowIcon();
    if (icon.isNull()) return -1;
    // Each distinct icon goes into the image list once.
    const int known = int(m_icons.indexOf(icon.cacheKey()));
    // m_icons and m_images run in parallel, so the position of the key is the image index. Two
    // windows with copies of one icon share an image; images stay in the list until the strip is
    // destroyed.
    if (known >= 0) return known;
    m_icons.append(icon.cacheKey());
    m_images.append(icon.pixmap(kIconSize, kIconSize));
    Tabs()->SetImageList(m_images);
    return int(m_images.size()) - 1;
}

bool CTabWorkspace::AddTab(QMdiSubWindow* window)
{
    QMdiArea* mdi = Mdi();
    // isVisibleTo ignores hidden ancestors of the area, so windows get their tabs even while the
    // frame is not yet on the screen.
    if (!Tabs() || !mdi || !window || !window->isVisibleTo(mdi)) return false;
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.text = TabText(window);
    item.image = ImageFor(window);
    // The entry is appended only after the control took the tab; otherwise the two lists would
    // differ in length and every later index would be off.
    if (InsertItem(GetItemCount(), item) < 0) return false;
    m_entries.append(Entry{item.text, ClassNameOf(window), window, window, true});
    return true;
}

void CTabWorkspace::DeleteTab(int index)
{
    if (index < 0 || index >= m_entries.size()) return;
    DeleteItem(index);
    m_entries.removeAt(index);
}

// Compares addresses only and never dereferences window, so it can be called for an object in
// destruction. Runs backwards because each deletion shifts the entries after it.
void CTabWorkspace::RemoveTabOf(const QObject* window)
{
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        if (m_entries[i].id == window) DeleteTab(i);
}

void CTabWorkspace::SelectTabOf(const QMdiSubWindow* window)
{
    const int tab = FindTab(window);
    // The check for the current tab stops the circle in which a picked tab activates its window
    // and that activation selects the tab again.
    if (tab >= 0 && tab != GetCurSel()) SetCurSel(tab);
}

void CTabWorkspace::Update()
{
    CMainFrame* frame = m_owner ? m_owner->Frame() : nullptr;
    QMdiArea* mdi = Mdi();
    if (!frame || !mdi || !Tabs()) return;
    bool changed = false;

    const QList<QMdiSubWindow*> windows = mdi->subWindowList(QMdiArea::CreationOrder);
    // A closed window leaves the MDI area before it is deleted: its tab goes now.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (!m_entries[i].window || !windows.contains(m_entries[i].window.data())) {
            DeleteTab(i);
            changed = true;
        }
    }

    // Additions, new titles and hidden windows are handled only while there is a current window;
    // tabs of closed windows were already dropped above. currentSubWindow, unlike activeSubWindow,
    // still answers while another application is active.
    if (QMdiSubWindow* active = mdi->currentSubWindow()) {
        int activeTab = -1;
        for (QMdiSubWindow* w : windows) {
            int tab = FindTab(w);
            if (tab < 0) {
                if (AddTab(w)) {
                    changed = true;
                    tab = int(m_entries.size()) - 1;
                }
            } else if (w->isVisibleTo(mdi)) {
                const QString text = TabText(w);
                if (text != m_entries[tab].text) {
                    m_entries[tab].text = text;
                    TCITEM item;
                    item.mask = TCIF_TEXT;
                    // The entry keeps the title as the window gave it and only the control gets
                    // the shaped caption. Comparing with the shaped text could report a change at
                    // every tick.
                    item.text = ShapeCaption(text);
                    Tabs()->SetItem(tab, item);
                    changed = true;
                }
            } else {
                DeleteTab(tab);
                // A hidden window has no tab left, so it must not be taken for the active tab
                // below.
                tab = -1;
                changed = true;
            }
            if (w == active && tab >= 0) activeTab = tab;
        }
        if (activeTab >= 0 && activeTab != GetCurSel()) {
            SetCurSel(activeTab);
            changed = true;
        }
    }

    // Taken into a variable before the test: inside the condition, a true changed would skip the
    // call, leave the flag set and cause a second layout at the next update.
    const bool layoutChanged = m_owner->TakeLayoutChanged();
    if (changed || layoutChanged) frame->RecalcLayout();
}

void CTabWorkspace::ToggleMaximized()
{
    QMdiArea* mdi = Mdi();
    QMdiSubWindow* w = WindowAt(GetCurSel());
    if (!mdi || !w) return;
    // Only a window that is both current and maximized is restored. A maximized window that is not
    // the current one goes to showMaximized instead.
    if (w == mdi->currentSubWindow() && w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

bool CTabWorkspace::WindowProc(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ToggleMaximized();
        return true;
    }
    return XTabCtrl::WindowProc(event);
}

bool CTabWorkspace::OnReflect(int code)
{
    if (code != TCN_SELCHANGE) return false;
    QMdiArea* mdi = Mdi();
    // The selection has already moved when TCN_SELCHANGE arrives, so GetCurSel gives the newly
    // picked tab.
    if (QMdiSubWindow* w = WindowAt(GetCurSel()); w && mdi) mdi->setActiveSubWindow(w);
    if (CMainFrame* frame = m_owner ? m_owner->Frame() : nullptr) frame->RecalcLayout();
    return true;
}

// ---------------------------------------------------------------- CTabClientWnd

CTabClientWnd::CTabClientWnd() : m_workspace(this) {}

CTabClientWnd::~CTabClientWnd() { Detach(); }

bool CTabClientWnd::Attach(CMainFrame* frame)
{
    if (IsAttached() || !frame || !frame->MdiClient() || !frame->ClientArea()) return false;
    // Set before the strip is made, since the workspace finds the frame through this pointer; on
    // failure Detach clears it again, so a later Attach can succeed.
    m_frame = frame;
    m_mdi = frame->MdiClient();
    QWidget* host = frame->ClientArea();
    if (!m_workspace.Create(host)) {
        Detach();
        return false;
    }
    m_line = new CLineStatic(host);
    m_line->show();
    // The MDI area lies over the strip's page area.
    m_mdi->raise();

    // Two filters are needed: the area itself reports resize, show and hide, while the child
    // windows belong to its viewport, which reports them being added and removed.
    m_mdi->installEventFilter(this);
    m_mdi->viewport()->installEventFilter(this);
    m_connections << connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        // The signal carries null when no window is active; the selection then stays. A new window
        // may have no tab yet, which the queued update makes up for.
        if (w) m_workspace.SelectTabOf(w);
        m_workspace.PostUpdate();
    });
    frame->RecalcLayout();
    // Windows that were open before attaching get their tabs now instead of at the first timer
    // tick.
    m_workspace.Update();
    return true;
}

void CTabClientWnd::Detach()
{
    CMainFrame* frame = m_frame.data();
    // Goes on when the frame is already gone but the strip or line is still there, so these are
    // removed too.
    if (!frame && !m_workspace.IsAttached() && !m_line) return;
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
    m_connections.clear();
    if (m_mdi) {
        m_mdi->removeEventFilter(this);
        m_mdi->viewport()->removeEventFilter(this);
    }
    m_workspace.Destroy();
    delete m_line.data();
    m_frame.clear();
    m_mdi.clear();
    // Comes last, through the local copy: by now IsAttached is false and the strip is gone, so the
    // frame lays out without them.
    if (frame) frame->RecalcLayout();
}

bool CTabClientWnd::TakeLayoutChanged()
{
    const bool was = m_layoutChanged;
    m_layoutChanged = false;
    return was;
}

QRect CTabClientWnd::CalcWindowRect(const QRect& area)
{
    XTabWindow* tabs = m_workspace.Tabs();
    // Without a visible strip the MDI area gets the whole rectangle.
    if (!tabs || !m_line || !tabs->isVisibleTo(tabs->parentWidget())) return area;

    m_line->setGeometry(area.left(), area.top(), area.width(), CLineStatic::kHeight);
    // For an area of 800 x 600 at 0,0 the line takes rows 0 to 2 and the strip starts at row 3
    // with height 597. qMax keeps the height from going negative in an area lower than the line.
    const QRect tabRect(area.left(), area.top() + CLineStatic::kHeight, area.width(),
                        qMax(0, area.height() - CLineStatic::kHeight));
    tabs->setGeometry(tabRect);

    QRect r = area;
    const int inset = 0;
    if (r.width() > 2 * inset) r.adjust(inset, 0, -inset, 0);
    if (r.height() > 2 * inset) r.adjust(0, inset, 0, -inset);
    tabs->AdjustRect(false, &r);
    // Widens the page by 2 pixels on each side and moves it down by 2; the top then drops 6 more.
    // A page of 792 x 572 at 4,24 becomes 796 x 566 at 2,32.
    r.adjust(-2, 2, 2, 2);
    tabs->show();
    r.setTop(r.top() + 6);
    if (r.width() <= 0 || r.height() <= 0) r = QRect(r.topLeft(), QSize(0, 0));
    return r;
}

bool CTabClientWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false here and at the end, so the filter only watches and the events still reach the
    // area and its viewport.
    if (!m_mdi) return false;
    if (watched == m_mdi->viewport()) {
        if (event->type() == QEvent::ChildAdded) {
            m_workspace.PostUpdate();
        } else if (event->type() == QEvent::ChildRemoved) {
            // The window is being destroyed: only its address is looked at.
            const int before = m_workspace.Count();
            m_workspace.RemoveTabOf(static_cast<QChildEvent*>(event)->child());
            // The layout is redone at once only if a tab really went, as the viewport can also
            // lose children that have none.
            if (m_workspace.Count() != before && m_frame) m_frame->RecalcLayout();
            m_workspace.PostUpdate();
        }
    } else if (watched == m_mdi.data()) {
        switch (event->type()) {
        case QEvent::Resize:
            m_layoutChanged = true;
            m_workspace.PostUpdate();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // Only the MDI area's own show or hide moves the strip along; a
            // hidden parent hides both anyway.
            if (XTabWindow* tabs = m_workspace.Tabs()) {
                const bool show = !m_mdi->isHidden();
                // Equal values mean the two disagree: the area is shown while the strip is hidden,
                // or the reverse. Only then is the strip switched and the layout redone.
                if (tabs->isHidden() == show) {
                    tabs->setVisible(show);
                    if (m_frame) m_frame->RecalcLayout();
                }
            }
            break;
        default: break;
        }
    }
    return false;
}
