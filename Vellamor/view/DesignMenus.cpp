/*
 * Rearranges laid-out controls by rewriting their y and their tab numbers. A row is stored
 * nowhere: it is the set of present controls of one tab that share a y, so MoveUp and MoveDown
 * collect the rows they need before they change a position. MoveToTab and RemoveTab place controls
 * under the bottom that TabBottom measures. New positions that come from a sum go through Clamped.
 */
#include "Vellamor/view/DesignMenus.h"
#include "Vellamor/controls/TControl.h"
#include <QtGlobal>
#include <algorithm>
#include <climits>

namespace {
// Positions come from templates, which may hold any number: sums are taken
// wide and kept within half the int range, as the layout keeps them.
int Clamped(qint64 v) { return int(std::clamp<qint64>(v, INT_MIN / 2, INT_MAX / 2)); }
int BottomOf(const CTControl* c) { return Clamped(qint64(c->y) + c->height); }
// Null entries and deleted controls both fail here, so loops that filter with OnTab need no null
// test of their own.
bool OnTab(const CTControl* c, int tab) { return c && c->created && c->tabId == tab; }

DesignMenus::Controls SameRow(const DesignMenus::Controls& controls, const CTControl& k)
{
    DesignMenus::Controls row;
    for (CTControl* c : controls)
        if (OnTab(c, k.tabId) && c->y == k.y) row.push_back(c);
    return row;
}

// The lowest bottom of a tab's present controls; 0 for a tab without any.
int TabBottom(const DesignMenus::Controls& controls, int tab, const CTControl* except = nullptr)
{
    int bottom = 0;
    for (const CTControl* c : controls)
        if (c != except && OnTab(c, tab)) bottom = std::max(bottom, BottomOf(c));
    return bottom;
}
}  // namespace

namespace DesignMenus {

void MoveUp(const Controls& controls, const CTControl& k)
{
    bool found = false;
    int above = 0;
    for (const CTControl* c : controls)
        if (c != &k && OnTab(c, k.tabId) && c->y < k.y && (!found || c->y > above)) {
            above = c->y;
            found = true;
        }
    if (!found) return;
    // Taken before anything moves: with the upper row at 10 and k at 40, 30 high, the upper row
    // lands on 40 too, and a later SameRow would mix the two.
    const Controls row = SameRow(controls, k);
    const int target = above;
    for (CTControl* c : controls)
        if (c != &k && OnTab(c, k.tabId) && c->y == target) c->y = Clamped(qint64(c->y) + k.height);
    for (CTControl* c : row) c->y = target;
}

void MoveDown(const Controls& controls, const CTControl& k)
{
    const Controls row = SameRow(controls, k);
    const int kBottom = BottomOf(&k);
    bool found = false;
    int below = 0;
    for (const CTControl* c : controls) {
        // k's own row is skipped by membership, not by position: with a height of 0 its y would
        // pass the test against kBottom.
        if (!OnTab(c, k.tabId) || std::find(row.begin(), row.end(), c) != row.end()) continue;
        if (c->y >= kBottom && (!found || c->y < below)) {
            below = c->y;
            found = true;
        }
    }
    if (!found) return;
    Controls lower;
    int tallest = 0;
    for (CTControl* c : controls)
        if (OnTab(c, k.tabId) && c->y == below && std::find(row.begin(), row.end(), c) == row.end()) {
            lower.push_back(c);
            tallest = std::max(tallest, c->height);
        }
    // With k at 10 and 20 high, and a lower row at 30 with heights 20 and 45, the lower row goes
    // to 10 and k's row to 55.
    const int top = k.y;
    for (CTControl* c : lower) c->y = top;
    for (CTControl* c : row) c->y = Clamped(qint64(c->y) + tallest);
}

void MoveToTab(const Controls& controls, CTControl& k, int tab)
{
    // k is left out of the measure, so a move to the tab it is already on does not count its own
    // bottom.
    k.y = TabBottom(controls, tab, &k);
    k.SetTabId(tab);
}

// Must run after k.height has changed. For k at 10 going from 20 to 35 high, the old bottom is 30:
// a control at 30 goes to 45, one at 29 stays.
void PushBelow(const Controls& controls, const CTControl& k, int oldHeight)
{
    const qint64 by = qint64(k.height) - oldHeight;
    if (by == 0) return;
    const int oldBottom = Clamped(qint64(k.y) + oldHeight);
    for (CTControl* c : controls)
        if (c != &k && OnTab(c, k.tabId) && c->y >= oldBottom) c->y = Clamped(c->y + by);
}

void SwapTabs(const Controls& controls, int a, int b)
{
    for (CTControl* c : controls) {
        if (!c) continue;
        // The else keeps a control just sent from a to b from being sent straight back. Deleted
        // controls are renumbered as well.
        if (c->tabId == a)
            c->SetTabId(b);
        else if (c->tabId == b)
            c->SetTabId(a);
    }
}

int RemoveTab(const Controls& controls, int removed, int count)
{
    if (removed < 0 || removed >= count || count < 2) return -1;
    const int neighbour = removed > 0 ? removed - 1 : removed + 1;
    // The orphans keep their arrangement, their top row just below the
    // neighbour's lowest control.
    const int bottom = TabBottom(controls, neighbour);
    bool any = false;
    int top = 0;
    for (const CTControl* c : controls)
        if (OnTab(c, removed) && (!any || c->y < top)) {
            top = c->y;
            any = true;
        }
    for (CTControl* c : controls) {
        if (!c) continue;
        if (c->tabId == removed) {
            // Orphans at 30 and 50 over a bottom of 120 land at 120 and 140. A deleted orphan
            // changes its tab but keeps its y.
            if (c->created) c->y = Clamped(qint64(c->y) - top + bottom);
            c->SetTabId(neighbour);
        }
    }
    // Closing the gap before the orphans have left would give the next tab's controls the removed
    // number and mix the two groups.
    for (CTControl* c : controls)
        if (c && c->tabId > removed) c->SetTabId(c->tabId - 1);
    // Removing tab 0 sends its controls to tab 1, which is 0 by now; removing tab 2 answers 1.
    return neighbour > removed ? neighbour - 1 : neighbour;
}
}  // namespace DesignMenus
