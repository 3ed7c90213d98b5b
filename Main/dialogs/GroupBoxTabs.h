#pragma once
// Turns one wide dialog page into a tabbed one: the page lays the content of
// each tab side by side, each inside its own group box; Build moves every
// group box's content into the display area of a tab control, and Select
// shows one tab's content at a time. A plain helper: no window of its own.
#include <QString>
#include <set>
#include <vector>

class QWidget;

class GroupBoxTabs {
public:
    GroupBoxTabs() = default;
    ~GroupBoxTabs();
    GroupBoxTabs(const GroupBoxTabs&) = delete;
    GroupBoxTabs& operator=(const GroupBoxTabs&) = delete;

    // Set by the owner before Build.
    QWidget* host = nullptr;        // the page whose children are distributed; a child of tabControl
    int ownsHost = 0;               // non-zero: the destructor deletes host
    QWidget* tabControl = nullptr;  // an XTabWindow (any other widget: its whole area is the display area)
    std::vector<int> groupBoxIds;   // one group box per tab, in tab order

    // Filled by Build: the windows each tab shows (the group boxes themselves
    // are in none).
    std::vector<std::vector<QWidget*>> tabWindows;

    // Moves host onto the tab control's display area and every child of a
    // group box (its top-left or bottom-right corner inside it) to the same
    // place relative to the host as it had to the box; then hides them all.
    void Build();
    // Shows the windows of one tab, the first that takes the focus by Tab
    // with the focus; an index outside the tabs hides everything.
    void Select(int tab);
    // The text of host's child with that id; empty when there is none.
    QString GetItemText(int id) const;
    // Drops the given windows from the first tab. With moveUp, the windows
    // below the highest dropped one move up by the gap to the next row; the
    // result is that gap in pixels (0 when nothing moved).
    int RemoveControls(const std::set<QWidget*>& windows, int moveUp);

private:
    QWidget* HostChild(int id) const;
};
