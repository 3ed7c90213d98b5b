#pragma once
// What the design-mode menus do to the laid-out controls, apart from any
// window: the command numbers of the control menu and the tab strip menu,
// and the rearrangements they make to the controls' rows and tab numbers.
// Only present controls (created, not deleted) take part; a deleted control
// keeps its place in the list but is never moved, pushed or counted.
#include <vector>

class CTControl;

namespace DesignMenus {
// The control menu; 256 + t moves the control to tab t.
enum ControlCommand : int {
    kProperties = 1,
    kDelete = 2,
    kMoveUp = 4,
    kMoveDown = 5,
    kScript = 6,
    kMultilingual = 10,
    kFirstTabCommand = 256,
    kLastTabCommand = 511
};
// The tab strip menu.
enum TabCommand : int { kTabMoveLeft = 1, kTabMoveRight = 2, kTabAdd = 4, kTabDelete = 5, kTabRename = 6 };

using Controls = std::vector<CTControl*>;

// The row of k (every present control of its tab at its y) takes the place
// of the nearest row above it, which moves down by k's height. Nothing moves
// on the top row.
void MoveUp(const Controls& controls, const CTControl& k);
// The nearest row starting at or below k's bottom takes the place of k's
// row, which moves down by the tallest control of that row. Nothing moves on
// the bottom row.
void MoveDown(const Controls& controls, const CTControl& k);
// k goes to tab t just below the lowest present control there (y 0 on an
// empty tab); x, width and height stay.
void MoveToTab(const Controls& controls, CTControl& k, int tab);
// k's height went from oldHeight to its present one: every present control
// of its tab that lay at or below its old bottom moves by the difference.
void PushBelow(const Controls& controls, const CTControl& k, int oldHeight);
// The controls of tabs a and b change tab numbers (the two tabs swapped).
void SwapTabs(const Controls& controls, int a, int b);
// Tab removed (of count, at least two) goes: the tabs behind it move one
// place left, and its controls go to its left neighbour (the right one when
// the first goes), below that tab's lowest present control, keeping their
// arrangement among themselves. Answers the index, after the removal, of the
// tab that took them; -1 (nothing changed) when removed names no tab or it
// is the only one.
int RemoveTab(const Controls& controls, int removed, int count);
}  // namespace DesignMenus
