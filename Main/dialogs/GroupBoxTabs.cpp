#include "Main/dialogs/GroupBoxTabs.h"
#include "xcontrols/XTabWindow.h"
#include "xcontrols/XWin.h"
#include <QWidget>
#include <algorithm>

namespace {
// The value that stands for "no window removed".
constexpr int kNoTop = 9999999;

// A point inside a rectangle, its right and bottom edges excluded, as the
// system tests points against window rectangles.
bool Inside(const QRect& r, int x, int y)
{
    return x >= r.left() && x < r.left() + r.width() && y >= r.top() && y < r.top() + r.height();
}
}  // namespace

GroupBoxTabs::~GroupBoxTabs()
{
    tabWindows.clear();
    if (ownsHost) delete host;
}

QWidget* GroupBoxTabs::HostChild(int id) const
{
    if (!host) return nullptr;
    for (QWidget* w : XWin::Children(host))
        if (XWin::Id(w) == id) return w;
    return nullptr;
}

void GroupBoxTabs::Build()
{
    if (!host) return;
    if (tabControl) {
        QRect area = tabControl->rect();
        if (auto* tabs = qobject_cast<XTabWindow*>(tabControl)) tabs->AdjustRect(false, &area);
        host->setGeometry(area);
        host->update();
    }
    tabWindows.assign(groupBoxIds.size(), {});
    host->hide();
    for (size_t tab = 0; tab < groupBoxIds.size(); ++tab) {
        QWidget* box = HostChild(groupBoxIds[tab]);
        // A missing group box makes an empty tab.
        if (!box) continue;
        const QRect boxRect = box->geometry();
        box->hide();
        for (QWidget* w : XWin::Children(host)) {
            const QRect r = w->geometry();
            // Window rectangles end past their last pixel: the bottom-right
            // corner is (left + width, top + height).
            const bool topLeft = Inside(boxRect, r.left(), r.top());
            const bool bottomRight = Inside(boxRect, r.left() + r.width(), r.top() + r.height());
            if (!topLeft && !bottomRight) continue;
            w->move(r.topLeft() - boxRect.topLeft());
            w->update();
            if (w != box) tabWindows[tab].push_back(w);
        }
    }
    host->show();
    for (QWidget* w : XWin::Children(host)) w->hide();
}

void GroupBoxTabs::Select(int tab)
{
    if (!host) return;
    for (QWidget* w : XWin::Children(host)) w->hide();
    if (tab >= 0 && size_t(tab) < tabWindows.size()) {
        const std::vector<QWidget*>& windows = tabWindows[size_t(tab)];
        for (QWidget* w : windows) w->show();
        // The first that takes the focus from the keys: a label first in
        // the tab would hold a focus nobody sees, and Tab would start from
        // nowhere.
        const auto first = std::find_if(windows.begin(), windows.end(), [](const QWidget* w) {
            return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled();
        });
        if (first != windows.end()) (*first)->setFocus();
    }
    if (tabControl) tabControl->update();
}

QString GroupBoxTabs::GetItemText(int id) const
{
    QWidget* w = HostChild(id);
    return w ? XWin::Text(w) : QString();
}

int GroupBoxTabs::RemoveControls(const std::set<QWidget*>& windows, int moveUp)
{
    int top = kNoTop;
    int result = 0;
    if (!tabWindows.empty()) {
        std::vector<QWidget*>& first = tabWindows.front();
        for (size_t i = first.size(); i-- > 0;) {
            if (!windows.count(first[i])) continue;
            top = std::min(top, first[i]->geometry().top());
            first.erase(first.begin() + std::ptrdiff_t(i));
        }
        if (moveUp && top != kNoTop && !first.empty()) {
            int next = kNoTop;
            for (QWidget* w : first)
                if (const int t = w->geometry().top(); t > top) next = std::min(next, t);
            if (next != kNoTop) {
                result = next - top;
                for (QWidget* w : first)
                    if (w->geometry().top() > top) {
                        w->move(w->geometry().left(), w->geometry().top() - result);
                        w->update();
                    }
            }
        }
    }
    if (tabControl) tabControl->update();
    return result;
}
