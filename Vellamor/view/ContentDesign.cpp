#include "Vellamor/view/ContentDesign.h"
#include "Vellamor/view/Container.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/EditorBus.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XTabCtrl.h"
#include "xcontrols/XWin.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

// clang-format off
const CContentDesign::PaletteRow CContentDesign::kPalette[kPaletteButtons] = {
    {4608, CT_EDIT,      "control_text",      "IDB_VELLAMOR_MENU_TEXTEDIT"},
    {4614, CT_HTML,      "control_html",      "IDB_VELLAMOR_MENU_HTML"},
    {4609, CT_LISTBOX,   "control_listbox",   "IDB_VELLAMOR_MENU_LISTBOX"},
    {4610, CT_COMBOBOX,  "control_combobox",  "IDB_VELLAMOR_MENU_COMBOBOX"},
    {4611, CT_CHECKBOX,  "control_checkbox",  "IDB_VELLAMOR_MENU_CHECKBOX"},
    {4615, CT_BUTTON,    "control_button",    "IDB_VELLAMOR_MENU_BUTTON"},
    {4625, CT_GROUPBOX,  "control_groupbox",  "IDB_VELLAMOR_MENU_GROUP"},
    {4626, CT_STATIC,    "control_static",    "IDB_VELLAMOR_MENU_STATIC"},
    {4612, CT_FILEBOX,   "control_file",      "IDB_VELLAMOR_MENU_FILEBOX"},
    {4613, CT_TIME,      "control_time",      "IDB_VELLAMOR_MENU_TIMEBOX"},
    {4616, CT_TREE,      "control_tree",      "IDB_VELLAMOR_MENU_TREE"},
    {4627, CT_VELLAMOR,  "control_vellamor",  "IDB_VELLAMOR_MENU_VELLAMOR"},
    {4629, CT_DOCUMENTS, "control_documents", "IDB_VELLAMOR_DHTML_LINK"},
    {4630, CT_COLOR,     "control_color",     "IDB_VELLAMOR_MENU_COLOR"},
    {4624, CT_HTMLCTRL,  "control_html",      "IDB_VELLAMOR_MENU_HTMLCTRL"},
};
// clang-format on

namespace {
// Positions come from templates and may hold any number: edges are summed
// wide and kept within half the int range, so no later difference overflows.
int Sat(qint64 v) { return int(std::clamp<qint64>(v, INT_MIN / 2, INT_MAX / 2)); }

// Two edges snap when they are less than 8 pixels apart.
bool Near(int a, int b) { return std::abs(qint64(a) - b) < 8; }

// The pixel edges of a control as the last layout placed it (y counted from
// the top of the scrolled content).
struct Edges {
    int L, T, R, B;
};
Edges EdgesOf(const CTControl* c)
{
    return {c->pixelX, c->y, Sat(qint64(c->pixelX) + c->pixelWidth), Sat(qint64(c->y) + c->height)};
}

// The percent of W that the layout turns back into exactly these pixels:
// the plain quotient can fall an ulp short, and the layout's truncation
// would then move a dropped control one pixel left of where it was let go.
double PercentFor(int pixels, int W)
{
    double percent = pixels * 100.0 / W;
    for (int i = 0; i < 4 && percent * W / 100 < pixels; ++i) percent = std::nextafter(percent, HUGE_VAL);
    return percent;
}

QColor Colour(unsigned bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// The thin sunken edge of a highlighted control: drawn over the control's
// own windows along its border, letting every mouse event through. It is
// larger than any control and clipped by it, so it follows the control's
// size while a drag resizes it.
class StaticEdge : public QWidget {
public:
    StaticEdge()
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("DesignStaticEdge"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QWidget* owner = parentWidget();
        if (!owner) return;
        const int w = owner->width(), h = owner->height();
        QPainter p(this);
        p.setPen(QColor(160, 160, 160));
        p.drawLine(0, 0, w - 1, 0);
        p.drawLine(0, 0, 0, h - 1);
        p.setPen(Qt::white);
        p.drawLine(0, h - 1, w - 1, h - 1);
        p.drawLine(w - 1, 0, w - 1, h - 1);
    }
};

Qt::CursorShape CursorFor(int zone, bool store)
{
    switch (zone) {
    case CContentDesign::kLeft:
    case CContentDesign::kRight: return Qt::SizeHorCursor;
    case CContentDesign::kTop:
    case CContentDesign::kBottom: return Qt::SizeVerCursor;
    case CContentDesign::kLeft | CContentDesign::kTop:
    case CContentDesign::kRight | CContentDesign::kBottom: return Qt::SizeFDiagCursor;
    case CContentDesign::kRight | CContentDesign::kTop:
    case CContentDesign::kLeft | CContentDesign::kBottom: return Qt::SizeBDiagCursor;
    default: return store ? Qt::ArrowCursor : Qt::SizeAllCursor;
    }
}
}  // namespace

CContentDesign::CContentDesign(CContentView& view) : m_view(view) {}

CContentDesign::~CContentDesign()
{
    Filter(false);
    RestoreCursor();
    delete m_edge.data();
}

// ---------------------------------------------------------------- palette

CMyToolbar* CContentDesign::MakePalette()
{
    auto* palette = new CMyToolbar(&m_view);
    palette->setObjectName(QStringLiteral("ControlPalette"));
    for (const PaletteRow& row : kPalette)
        palette->AddButton(row.command, QString::fromLatin1(row.bitmap),
                           Vellamor::GetTranslation(QString::fromLatin1(row.toolTip)), false);
    // The toolbar's column reserves room for labels it never has here; only
    // the buttons' own width is palette, so the container's left edge beside
    // it still takes the author's presses.
    palette->setGeometry(palette->x(), palette->y(), palette->buttonWidth, palette->CalcHeight(0));
    palette->show();
    return palette;
}

int CContentDesign::KindOfCommand(int command)
{
    if (command == kPlaceRights) return CT_RIGHTS;
    if (command == kPlaceGrid) return CT_GRID;
    for (const PaletteRow& row : kPalette)
        if (row.command == command) return row.type;
    return 0;
}

bool CContentDesign::OnCommand(int id, int code)
{
    const int kind = KindOfCommand(id);
    if (!kind || code != BN_CLICKED) return false;
    // The kind's property dialog decides: Cancel adds nothing and leaves the
    // template's modified flag as it was.
    m_view.AddControl(kind, nullptr);
    m_view.LayoutControls();
    return true;
}

void CContentDesign::ApplyEditMode()
{
    Filter(m_view.designMode != 0);
    if (m_view.designMode) return;
    if (capturing) {
        if (draggedControl && draggedControl->type == CT_GROUPBOX) DropGroupContents(draggedControl);
        capturing = 0;
        moved = 0;
    }
    draggedControl = nullptr;
    if (hoverIndex >= 0 && hoverIndex < int(m_view.controls.size()))
        SetHighlight(m_view.controls[size_t(hoverIndex)], false);
    hoverIndex = -1;
    RestoreCursor();
}

void CContentDesign::OnDraw()
{
    for (CTControl* c : m_view.controls) {
        if (c->type != CT_HTML && c->type != CT_HTMLCTRL) continue;
        if (c->autoFillBackground()) continue;
        QPalette pal = c->palette();
        pal.setColor(QPalette::Window, Colour(kGrey));
        c->setPalette(pal);
        c->setAutoFillBackground(true);
    }
}

// ---------------------------------------------------------------- zones and cursors

int CContentDesign::HitTest(CTControl* control, QPoint point, bool store)
{
    const QSize size = control->size();
    const int zone = (point.x() < 4 ? kLeft : 0) | (point.x() > size.width() - 16 ? kRight : 0) |
                     (point.y() < 4 ? kTop : 0) | (point.y() > size.height() - 8 ? kBottom : 0);
    if (!capturing) SetCursorShape(CursorFor(zone, store));
    if (store) hitZone = zone;
    return zone;
}

void CContentDesign::SetCursorShape(Qt::CursorShape shape)
{
    // The shape holds over every window the mouse crosses, the inner fields
    // of the controls included, until the mouse leaves the controls.
    if (!m_cursorOverridden) {
        QApplication::setOverrideCursor(QCursor(shape));
        m_cursorOverridden = true;
    } else if (QApplication::overrideCursor()->shape() != shape) {
        QApplication::changeOverrideCursor(QCursor(shape));
    }
}

void CContentDesign::RestoreCursor()
{
    if (!m_cursorOverridden) return;
    QApplication::restoreOverrideCursor();
    m_cursorOverridden = false;
}

// ---------------------------------------------------------------- hover

CTControl* CContentDesign::ControlOfWindow(const QWidget* window) const
{
    // Inner windows of a control's fields (a list's viewport, a drop-down's
    // edit) stand for the field the control registered. A window of its own
    // (a calendar dropped from a date field, a dialog) is no part of it.
    const QWidget* client = m_view.container ? m_view.container->Client() : nullptr;
    for (const QWidget* w = window; w && !w->isWindow() && w != client && w != &m_view; w = w->parentWidget()) {
        const auto found = m_view.windowIndex.constFind(w);
        if (found == m_view.windowIndex.constEnd()) continue;
        const int index = *found;
        if (index < 0 || index >= int(m_view.controls.size())) return nullptr;
        CTControl* c = m_view.controls[size_t(index)];
        return c->created ? c : nullptr;
    }
    return nullptr;
}

void CContentDesign::SetHighlight(CTControl* control, bool on)
{
    control->SetBackColor(on ? kHoverColour : kGrey);
    const std::uint32_t ex = XWin::ExStyle(control);
    XWin::SetExStyle(control, on ? (ex | WS_EX_STATICEDGE) : (ex & ~WS_EX_STATICEDGE));
    if (on) {
        if (!m_edge) m_edge = new StaticEdge;
        m_edge->setParent(control);
        m_edge->setGeometry(0, 0, QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2);
        m_edge->raise();
        m_edge->show();
    } else if (m_edge && m_edge->parentWidget() == control) {
        m_edge->hide();
    }
}

void CContentDesign::OnHover(QWidget* window, QPoint pos)
{
    CTControl* c = window ? ControlOfWindow(window) : nullptr;
    if (c) {
        draggedIndex = c->index;
        draggedControl = c;
        HitTest(c, window->mapTo(c, pos), true);
        if (draggedIndex != hoverIndex) {
            if (hoverIndex >= 0 && hoverIndex < int(m_view.controls.size()))
                SetHighlight(m_view.controls[size_t(hoverIndex)], false);
            SetHighlight(c, true);
            hoverIndex = draggedIndex;
        }
        return;
    }
    if (hoverIndex != -1) {
        if (hoverIndex < int(m_view.controls.size())) SetHighlight(m_view.controls[size_t(hoverIndex)], false);
        hoverIndex = -1;
    }
    RestoreCursor();
}

// ---------------------------------------------------------------- dragging

void CContentDesign::OnLButtonDown(CTControl* control, QPoint pos)
{
    draggedIndex = control->index;
    draggedControl = control;
    dragStart = pos;
    moved = 0;
    // The zone stays the one the last hover found; this only shows the cursor.
    HitTest(control, control->mapFrom(&m_view, pos), false);
    // No explicit grab: while the button is held the platform and Qt send
    // every move and the release to the window and widget the press went to,
    // which the filter hands to the view. A grab of a plain window is
    // refused on Wayland (with a warning) and has nothing to add elsewhere.
    capturing = 1;
    if (hitZone == 0 && control->type == CT_GROUPBOX) CarryGroupContents(control);
}

void CContentDesign::CarryGroupContents(CTControl* group)
{
    const QRect frame = group->geometry();
    QWidget* client = group->parentWidget();
    for (CTControl* c : m_view.controls) {
        if (c == group || c->isHidden() || c->parentWidget() != client) continue;
        if (!frame.contains(c->geometry().topLeft())) continue;
        const QPoint at = c->pos() - group->pos();
        c->setParent(group);
        c->move(at);
        c->show();
    }
}

void CContentDesign::DropGroupContents(CTControl* group)
{
    QWidget* client = group->parentWidget();
    for (CTControl* c : m_view.controls) {
        if (c == group || c->parentWidget() != group) continue;
        const QPoint at = c->pos() + group->pos();
        c->setParent(client);
        c->move(at);
        c->show();
        TakePlace(c);
    }
}

QRect CContentDesign::DragRectFor(int mx, int my, Qt::KeyboardModifiers modifiers) const
{
    const CTControl* c = draggedControl.data();
    if (!c) return {};
    const int W = m_view.layoutWidth;
    const int ox = c->pixelX, oy = c->y, ow = c->pixelWidth, oh = c->height;
    const qint64 dx = qint64(mx) - dragStart.x(), dy = qint64(my) - dragStart.y();
    const int zone = hitZone;

    int x = ox, y = oy, w = ow, h = oh;
    if (zone & kLeft) {
        x = Sat(ox + dx);
        if (qint64(x) + w > W) w = Sat(qint64(W) - x);
    }
    if (zone & kRight) {
        w = Sat(ow + dx);
        if (qint64(x) + w > W) w = Sat(qint64(W) - x);
    }
    if (zone & kTop) y = Sat(oy + dy);
    if (zone & kBottom) h = Sat(oh + dy);
    if (zone == 0) {
        x = Sat(ox + dx);
        y = Sat(oy + dy);
    }
    if (w > W) w = W;
    if (qint64(x) + w > W) x = Sat(qint64(W) - w);
    x = std::max(x, 0);
    y = std::max(y, 0);

    if (!(modifiers & Qt::ControlModifier)) {
        const QRect snapped = SnapToNeighbours(QRect(x, y, w, h));
        x = snapped.x(), y = snapped.y(), w = snapped.width(), h = snapped.height();
    }
    // A dragged left or top edge keeps the opposite edge where it was.
    if (zone & kLeft) w = Sat(qint64(ox) + ow - x);
    if (zone & kTop) h = Sat(qint64(oy) + oh - y);
    if (qint64(x) + w > W) x = Sat(qint64(W) - w);
    x = std::max(x, 0);

    if (modifiers & Qt::ShiftModifier) {
        const auto [left, right] = FillGap(QRect(x, y, w, h));
        x = left;
        w = right - left;
    }
    const_cast<CTControl*>(c)->SnapHeight(w, h);
    // Whatever the template held, the control ends inside the layout width.
    w = std::clamp(w, 0, std::max(W, 0));
    h = std::max(h, 0);
    x = std::clamp(x, 0, std::max(W - w, 0));
    return QRect(x, y, w, h);
}

QRect CContentDesign::SnapToNeighbours(const QRect& rect) const
{
    const int left = rect.x(), top = rect.y(), w = rect.width(), h = rect.height();
    const int right = Sat(qint64(left) + w), bottom = Sat(qint64(top) + h);
    int x = left, y = top, width = w, height = h;
    bool leftAligned = false, rightAligned = false;
    const CTControl* dragged = draggedControl.data();
    const int tab = m_view.currentTab;
    for (const CTControl* c : m_view.controls) {
        if (c == dragged || !c->created || c->tabId != tab) continue;
        const Edges e = EdgesOf(c);
        if (top < e.B && bottom > e.T) {
            if (Near(left, e.R)) {
                x = Sat(qint64(e.R) + 1);
                width = w;
            }
            if (Near(right, e.L)) {
                if (hitZone & kRight) {
                    width = Sat(qint64(e.L) - left - 1);
                } else {
                    x = Sat(qint64(e.L) - w - 1);
                    width = w;
                }
            }
        }
        if (left < e.R && right > e.L) {
            if (Near(top, e.B)) {
                y = e.B;
                height = h;
            }
            if (Near(bottom, e.T)) {
                if (hitZone & kBottom) {
                    height = Sat(qint64(e.T) - top);
                } else {
                    y = Sat(qint64(e.T) - h);
                    height = h;
                }
            }
        }
        if (Near(top, e.T)) {
            y = e.T;
            height = h;
        }
        if (Near(left, e.L)) {
            x = e.L;
            leftAligned = true;
            if (!rightAligned) width = w;
        }
        if (Near(right, e.R)) {
            rightAligned = true;
            width = Sat(qint64(e.R) - left);
            if (!leftAligned && hitZone == 0) {
                width = w;
                x = Sat(qint64(e.R) - w);
            }
        }
    }
    return QRect(x, y, width, height);
}

std::pair<int, int> CContentDesign::FillGap(const QRect& rect) const
{
    const int left = rect.x(), top = rect.y();
    const int right = Sat(qint64(left) + rect.width()), bottom = Sat(qint64(top) + rect.height());
    int gl = 0, gr = m_view.layoutWidth;
    const CTControl* dragged = draggedControl.data();
    const int tab = m_view.currentTab;
    for (const CTControl* c : m_view.controls) {
        if (c == dragged || !c->created || c->tabId != tab) continue;
        const Edges e = EdgesOf(c);
        if (!(top < e.B && bottom > e.T && right > e.L && left < e.R)) continue;
        if (e.L > left && e.L < right) gr = std::min(gr, e.L);
        if (e.R > left && e.R < right) gl = std::max(gl, e.R);
    }
    if (gl < gr) return {gl, gr};
    return {left, right};
}

void CContentDesign::DragTo(int x, int y, Qt::KeyboardModifiers modifiers)
{
    CTControl* c = draggedControl.data();
    if (!c) return;
    moved = 1;
    dragRect = DragRectFor(x, y, modifiers);
    c->setGeometry(dragRect.x(), Sat(qint64(dragRect.y()) - m_view.scrollPosition), dragRect.width(),
                   std::min(dragRect.height(), QWIDGETSIZE_MAX));
    m_view.templateModified = 1;
}

void CContentDesign::TakePlace(CTControl* control) const
{
    // Percent of the layout width, so the control follows later resizing of
    // the editor; y and height stay pixels of the scrolled content.
    const int W = m_view.layoutWidth;
    const QRect r = control->geometry();
    if (W > 0) {
        control->x = PercentFor(r.left(), W);
        control->width = PercentFor(r.width(), W);
    }
    control->y = Sat(qint64(m_view.scrollPosition) + r.top());
    control->height = r.height();
}

void CContentDesign::OnLButtonUp()
{
    if (!capturing) return;
    CTControl* c = draggedControl.data();
    if (c && c->type == CT_GROUPBOX) DropGroupContents(c);
    if (moved && c) {
        TakePlace(c);
        moved = 0;
        m_view.templateModified = 1;
    }
    moved = 0;
    capturing = 0;
    draggedControl = nullptr;
    draggedIndex = 0;
    SetCursorShape(Qt::ArrowCursor);
    m_view.LayoutControls();
}

// ---------------------------------------------------------------- mouse input

void CContentDesign::Filter(bool on)
{
    if (on == m_filtering) return;
    m_filtering = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool CContentDesign::OnMenuKey(QObject* watched, QEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    if (!m_view.designMode || !m_view.initialised || !focus || watched != focus || !m_view.isAncestorOf(focus))
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool menuKey = (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                             (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
        m_menuKeyTaken = false;
        if (!menuKey) return false;
    } else {
        if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard) return false;
        if (std::exchange(m_menuKeyTaken, false)) return true;
    }
    // Where a right click would open it: on the current tab of the strip,
    // inside the focused window of a control.
    QWidget* pressed = focus;
    QPoint at(std::min(8, focus->width() / 2), focus->height() / 2);
    if (const XTabCtrl* strip = m_view.tabStrip; strip && strip->GetSafeHwnd()) {
        QWidget* window = strip->GetSafeHwnd();
        if (window == focus || window->isAncestorOf(focus)) {
            pressed = window;
            at = strip->GetItemRect(m_view.currentTab).center();
        }
    }
    if (!m_view.Menus().ShowDesignMenu(pressed, at)) return false;
    m_menuKeyTaken = event->type() == QEvent::KeyPress;
    return true;
}

bool CContentDesign::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ContextMenu) return OnMenuKey(watched, event);
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    if (!m_view.designMode || !m_view.initialised || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);

    if (capturing) {
        // A drag is under way: moves drag, the release ends the drag and
        // still reaches the normal handling.
        if (window != &m_view && !m_view.isAncestorOf(window)) return false;
        const QPoint pos =
            window == &m_view ? mouse->position().toPoint() : window->mapTo(&m_view, mouse->position().toPoint());
        if (type == QEvent::MouseMove) {
            DragTo(pos.x(), pos.y(), mouse->modifiers());
            return true;
        }
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) OnLButtonUp();
        return false;
    }

    if (type == QEvent::MouseMove) {
        OnHover(window, mouse->position().toPoint());
        return false;
    }
    // A right press on a control or the tab strip opens its design menu.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton)
        return m_view.Menus().ShowDesignMenu(window, mouse->position().toPoint());
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        CTControl* c = ControlOfWindow(window);
        if (!c) return false;
        OnLButtonDown(c, window->mapTo(&m_view, mouse->position().toPoint()));
        return true;
    }
    return false;
}
