// The design-mode menus of the editor view: the control menu (order,
// deletion, tab, multilingual flag, script, the control's own items,
// properties) and the tab strip menu (order, adding, deleting, renaming),
// and the view's tabs with the captions kept apart from the strip.
#include "Vellamor/controls/TControl.h"
#include "Vellamor/properties/DialogTabName.h"
#include "Vellamor/properties/PropertiesScripts.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/DesignMenus.h"
#include "Vellamor/view/EditorBus.h"
#include "xcontrols/MenuSeam.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XTabCtrl.h"
#include <QCursor>
#include <QMenu>
#include <QPointer>

using namespace DesignMenus;

namespace {
QString Tr(const char* key) { return Vellamor::GetTranslation(QString::fromLatin1(key)); }
// The longest caption the move-to-tab items show.
constexpr int kMenuCaption = 511;
}  // namespace

// ---------------------------------------------------------------- tabs

int CContentView::InsertTab(int index, const QString& tabCaption)
{
    if (!tabStrip) return -1;
    const int at = tabStrip->InsertItem(index, tabCaption);
    if (at >= 0) tabCaptions.insert(std::clamp<qsizetype>(at, 0, tabCaptions.size()), tabCaption);
    return at;
}

void CContentView::RemoveTab(int index)
{
    if (!tabStrip || !tabStrip->DeleteItem(index)) return;
    if (index < tabCaptions.size()) tabCaptions.removeAt(index);
}

void CContentView::SetTabCaption(int index, const QString& tabCaption)
{
    if (!tabStrip || index < 0 || index >= tabStrip->GetItemCount()) return;
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.text = XTabCtrl::ShapeCaption(tabCaption);
    tabStrip->Tabs()->SetItem(index, item);
    while (tabCaptions.size() <= index) tabCaptions.append(TabCaption(int(tabCaptions.size())));
    tabCaptions[index] = tabCaption;
}

QString CContentView::TabCaption(int index) const
{
    if (index >= 0 && index < tabCaptions.size()) return tabCaptions[index];
    // A tab put into the strip past the kept captions: its shown text, unshaped
    // as far as it can be.
    TCITEM item;
    if (!tabStrip || !tabStrip->Tabs() || !tabStrip->Tabs()->GetItem(index, &item)) return QString();
    return item.text.trimmed();
}

void CContentView::SelectTab(int index)
{
    if (!tabStrip) return;
    tabStrip->SetCurSel(index);
    currentTab = std::max(0, tabStrip->GetCurSel());
    LayoutControls();
}

// ---------------------------------------------------------------- entry

bool CContentView::ShowDesignMenu(QWidget* pressed, const QPoint& pos)
{
    if (!designMode || !initialised || !pressed) return false;
    if (tabStrip && pressed == tabStrip->GetSafeHwnd()) {
        ShowTabMenu(pressed->mapToGlobal(pos));
        return true;
    }
    // The press may land on an inner window of a control: the nearest one
    // the control entered in the index names it.
    for (QWidget* w = pressed; w && w != this; w = w->parentWidget()) {
        const auto found = windowIndex.constFind(w);
        if (found == windowIndex.constEnd()) continue;
        ShowContextMenu(*found, pressed->mapTo(this, pos));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- control menu

void CContentView::ShowContextMenu(int index, const QPoint& point)
{
    if (index < 0 || index >= int(controls.size()) || !controls[size_t(index)]) return;
    QPointer<CTControl> control = controls[size_t(index)];

    QMenu menu(this);
    MenuSeam::AddItem(&menu, kMoveUp, Tr("control_item_move_up"));
    MenuSeam::AddItem(&menu, kMoveDown, Tr("control_item_move_down"));
    MenuSeam::AddItem(&menu, kDelete, Tr("control_item_delete"));
    const int tabs = tabStrip ? tabStrip->GetItemCount() : 0;
    if (tabs > 1) {
        QMenu* toTab = menu.addMenu(Tr("control_item_move_tab"));
        for (int t = 0; t < tabs && kFirstTabCommand + t <= kLastTabCommand; ++t)
            if (t != currentTab) MenuSeam::AddItem(toTab, kFirstTabCommand + t, TabCaption(t).left(kMenuCaption));
    }
    menu.addSeparator();
    QAction* multilingual = MenuSeam::AddItem(&menu, kMultilingual, Tr("multilingual_field"));
    multilingual->setCheckable(true);
    multilingual->setChecked(control->multilanguage != 0);
    MenuSeam::AddItem(&menu, kScript, Tr("control_item_script"));
    menu.addSeparator();
    control->AddContextMenuItems(&menu);
    MenuSeam::AddItem(&menu, kProperties, Tr("control_item_properties"));

    const int id = MenuSeam::Track(&menu, mapToGlobal(point));
    // The control's own items first; it sees every answer, none included.
    control->OnContextMenuCommand(unsigned(id), ownerHandle);
    if (!control) return;

    switch (id) {
    case kProperties:
        if (EditControl(control)) templateModified = 1;
        LayoutControls();
        return;
    case kDelete:
        if (ModalSeam::MessageBox(this, Tr("control_item_delete_confirm"), Tr("control_item_delete"),
                                  MB_OKCANCEL | MB_ICONQUESTION) != IDOK ||
            !control)
            return;
        // It stays in the list, no longer shown, written, snapped to or
        // counted; its code is free at once.
        control->created = 0;
        if (codeIndex.value(control->code, -1) == control->index) codeIndex.remove(control->code);
        templateModified = 1;
        LayoutControls();
        return;
    case kMoveUp:
    case kMoveDown:
        if (id == kMoveUp)
            MoveUp(controls, *control);
        else
            MoveDown(controls, *control);
        templateModified = 1;
        LayoutControls();
        return;
    case kScript: {
        CPropertiesScripts dialog(this);
        // Reading adds the two children when they are missing.
        dialog.onChangeScript = control->extra.Value(QStringLiteral("script_onchange"));
        dialog.onSaveScript = control->extra.Value(QStringLiteral("script_onsave"));
        if (dialog.DoModal() != IDOK || !control) return;
        control->extra.Set(QStringLiteral("script_onchange"), dialog.onChangeScript);
        control->extra.Set(QStringLiteral("script_onsave"), dialog.onSaveScript);
        templateModified = 1;
        return;
    }
    case kMultilingual: control->multilanguage = control->multilanguage ? 0 : 1; return;
    default: break;
    }
    if (id >= kFirstTabCommand && id <= kLastTabCommand) {
        const int tab = id - kFirstTabCommand;
        if (tab >= tabs || tab == control->tabId) return;
        MoveToTab(controls, *control, tab);
        templateModified = 1;
        LayoutControls();
    }
}

int CContentView::EditControl(CTControl* control)
{
    if (!control) return 0;
    QPointer<CTControl> alive = control;
    const int oldHeight = control->height;
    const int accepted = control->EditProperties();
    if (!accepted || !alive) return accepted;
    PushBelow(controls, *control, oldHeight);
    return accepted;
}

// ---------------------------------------------------------------- tab menu

void CContentView::ShowTabMenu() { ShowTabMenu(QCursor::pos()); }

void CContentView::ShowTabMenu(const QPoint& globalPoint)
{
    if (!designMode || !initialised || !tabStrip || !tabStrip->Tabs()) return;
    const QPoint at = tabStrip->Tabs()->mapFromGlobal(globalPoint);
    const int count = tabStrip->GetItemCount();
    int tab = -1;
    for (int t = 0; t < count && tab < 0; ++t)
        if (tabStrip->GetItemRect(t).contains(at)) tab = t;
    if (tab < 0) return;
    SelectTab(tab);

    QMenu menu(this);
    MenuSeam::AddItem(&menu, kTabMoveLeft, Tr("tabcontrol_move_left"), tab > 0);
    MenuSeam::AddItem(&menu, kTabMoveRight, Tr("tabcontrol_move_right"), tab < count - 1);
    menu.addSeparator();
    MenuSeam::AddItem(&menu, kTabAdd, Tr("tabcontrol_add"));
    MenuSeam::AddItem(&menu, kTabDelete, Tr("tabcontrol_delete"), count >= 2);
    MenuSeam::AddItem(&menu, kTabRename, Tr("tabcontrol_rename"));

    const int id = MenuSeam::Track(&menu, globalPoint);
    if (id == 0) return;
    // A dialog of the menu may outlast a reload of the template behind it.
    if (tab >= tabStrip->GetItemCount()) return;
    switch (id) {
    case kTabMoveLeft:
    case kTabMoveRight: {
        const int other = id == kTabMoveLeft ? tab - 1 : tab + 1;
        if (other < 0 || other >= count) break;
        const QString moved = TabCaption(tab);
        SetTabCaption(tab, TabCaption(other));
        SetTabCaption(other, moved);
        SwapTabs(controls, tab, other);
        templateModified = 1;
        SelectTab(other);
        break;
    }
    case kTabAdd: {
        CDialogTabName dialog(this);
        dialog.name = Tr("tabcontrol_new");
        if (dialog.DoModal() != IDOK) break;
        const int added = InsertTab(tabStrip->GetItemCount(), dialog.name);
        templateModified = 1;
        SelectTab(added);
        break;
    }
    case kTabDelete: {
        // Nothing is lost: the tab's controls go to a neighbour first.
        const int target = DesignMenus::RemoveTab(controls, tab, tabStrip->GetItemCount());
        if (target < 0) break;
        RemoveTab(tab);
        templateModified = 1;
        SelectTab(target);
        break;
    }
    case kTabRename: {
        CDialogTabName dialog(this);
        dialog.name = TabCaption(tab);
        if (dialog.DoModal() != IDOK || tab >= tabStrip->GetItemCount()) break;
        SetTabCaption(tab, dialog.name);
        templateModified = 1;
        LayoutControls();
        break;
    }
    default: break;
    }
    update();
}
