#include "Main/dialogs/PropertiesTabCtrl.h"
#include "xcontrols/WinStyles.h"
#include <QWidget>

void CPropertiesTabCtrl::SetPages(TabPageList list)
{
    pages = std::move(list);
    for (size_t i = 0; i < pages.size(); ++i) InsertItem(int(i), pages[i].caption);
    SetCurSel(0);
    const QRect area = PageRect();
    for (const TabPage& p : pages)
        if (p.page) p.page->setGeometry(area);
    if (current >= 0 && size_t(current) < pages.size()) ShowPage(current, true);
}

QRect CPropertiesTabCtrl::PageRect() const
{
    XTabWindow* tabs = Tabs();
    if (!tabs) return {};
    QRect r = tabs->geometry();  // already in the parent's coordinates
    tabs->AdjustRect(false, &r);
    r.adjust(-2, 2, 2, 2);
    return r;
}

void CPropertiesTabCtrl::ShowPage(int index, bool show)
{
    if (index < 0 || size_t(index) >= pages.size() || !pages[size_t(index)].page) return;
    QWidget* page = pages[size_t(index)].page;
    page->setEnabled(show);
    page->setVisible(show);
}

bool CPropertiesTabCtrl::OnReflect(int code)
{
    if (code != int(TCN_SELCHANGE)) return false;
    const int selected = GetCurSel();
    if (selected == current) return true;
    ShowPage(current, false);
    current = selected;
    ShowPage(current, true);
    return true;
}

XDialogTemplate CPropertiesTabCtrl::SheetDescription(const QString& name)
{
    XDialogTemplate d = XT::Dialog(name, QStringLiteral("properties"), 316, 256, XT::kCentered);
    d.controls = {
        XT::Control(QString(), kControlId, QStringLiteral("SysTabControl32"), WS_CHILD | WS_VISIBLE, 4, 4, 308, 248),
    };
    return d;
}
