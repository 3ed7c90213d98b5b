#pragma once
// The design half of the editor view: the control palette and its commands,
// and everything the mouse does to the controls while an author lays the
// template out — the hover highlight, the edge and body zones with their
// cursors, moving and sizing a control with snapping to its neighbours,
// carrying the contents of a group frame, and taking the new place as
// percent of the layout width when the button is released.
//
// Mouse input comes from an application event filter that is installed
// while the view is in design mode: presses on a control's windows are
// taken, everything else goes on to the normal handling. The same filter
// takes the context menu keys (Shift+F10, the Menu key): on a control's
// focused window they open its design menu, on the tab strip the tab menu,
// as a right click there does.
#include "Vellamor/controls/TControl.h"
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <utility>

class CContentView;
class CMyToolbar;
class QWidget;

class CContentDesign : public QObject {
    Q_OBJECT
public:
    // Edge bits of a hit zone; 0 is the body.
    enum Zone { kLeft = 0x1, kRight = 0x10, kTop = 0x100, kBottom = 0x1000 };
    // Commands that place a control but have no palette button.
    static constexpr int kPlaceRights = 4617;
    static constexpr int kPlaceGrid = 4628;
    static constexpr int kPaletteButtons = 15;
    // Hover highlight (0x00BBGGRR) and the view's own grey.
    static constexpr unsigned kHoverColour = 0xC8F0F0;
    static constexpr unsigned kGrey = 0xE0E0E0;

    struct PaletteRow {
        int command;
        int type;
        const char* toolTip;
        const char* bitmap;
    };
    // The palette's buttons in their order.
    static const PaletteRow kPalette[kPaletteButtons];

    explicit CContentDesign(CContentView& view);
    ~CContentDesign() override;

    // The palette with its buttons, as a visible child of the view.
    CMyToolbar* MakePalette();
    // The control kind a placing command makes, 0 for any other command.
    static int KindOfCommand(int command);
    // A palette click (or 4617, 4628): the kind's control is placed through
    // its property dialog. False for any other command.
    bool OnCommand(int id, int code);
    // The mouse handling follows the view's mode; leaving design mode drops
    // a highlight and any drag in progress.
    void ApplyEditMode();
    // HTML kinds show the editor's grey where their page has not painted.
    void OnDraw();

    // The zone of a point in the control's own coordinates; sets the cursor
    // unless a drag is under way, and keeps the zone when storing.
    int HitTest(CTControl* control, QPoint point, bool store);
    // Moves or sizes the dragged control for the mouse at (x, y) in the
    // view's coordinates (Ctrl: no snapping; Shift: fill the gap).
    void DragTo(int x, int y, Qt::KeyboardModifiers modifiers);
    // The dragged rectangle for the mouse at (x, y), nothing moved.
    QRect DragRectFor(int x, int y, Qt::KeyboardModifiers modifiers) const;
    // Snaps the rectangle to the neighbours on the current tab.
    QRect SnapToNeighbours(const QRect& rect) const;
    // The left and right edges of the free stretch around the rectangle.
    std::pair<int, int> FillGap(const QRect& rect) const;

    // Button press on a control's window, at pos in the view's coordinates.
    void OnLButtonDown(CTControl* control, QPoint pos);
    // The end of a drag.
    void OnLButtonUp();
    // A mouse move outside a drag over the window (null: no control window).
    void OnHover(QWidget* window, QPoint pos);

    // The control whose window (or one of its windows' descendants) this is.
    CTControl* ControlOfWindow(const QWidget* window) const;

    int hoverIndex = -1;
    int capturing = 0;
    int draggedIndex = 0;
    QPoint dragStart;
    int hitZone = 0;
    QRect dragRect;
    int moved = 0;
    // Guarded: a template loaded meanwhile throws the controls away.
    QPointer<CTControl> draggedControl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetHighlight(CTControl* control, bool on);
    void SetCursorShape(Qt::CursorShape shape);
    void RestoreCursor();
    void TakePlace(CTControl* control) const;
    void CarryGroupContents(CTControl* group);
    void DropGroupContents(CTControl* group);
    void Filter(bool on);
    // A context menu key (or the platform's keyboard context menu) in the
    // view in design mode: the design menu of what holds the focus; true
    // when the event was taken.
    bool OnMenuKey(QObject* watched, QEvent* event);

    CContentView& m_view;
    // A menu key opened a menu: the platform's keyboard context menu for
    // that same press opens none again.
    bool m_menuKeyTaken = false;
    QPointer<QWidget> m_edge;
    bool m_filtering = false;
    bool m_cursorOverridden = false;
};
