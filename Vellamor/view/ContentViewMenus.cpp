// The design-mode menus of the editor view: the control menu (order,
// deletion, tab, multilingual flag, script, the control's own items,
// properties) and the tab strip menu (order, adding, deleting, renaming),
// and the view's tabs with the captions kept apart from the strip.
#include "Vellamor/controls/TControl.h"
#include "Vellamor/properties/DialogTabName.h"
#include "Vellamor/properties/PropertiesScripts.h"
#include "Vellamor/view/ContentMenus.h"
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
    // Without a strip nothing is kept either, so the strip and tabCaptions never take a tab one
    // without the other here.
    if (!tabStrip) return -1;
    const int at = tabStrip->InsertItem(index, tabCaption);
    // The strip decides the position, and a negative answer leaves the captions alone. The kept
    // list can be shorter than the strip, so the position is clamped: with 2 captions kept and a
    // strip position of 3, the caption goes in at 2 instead of past the end.
    if (at >= 0) tabCaptions.insert(std::clamp<qsizetype>(at, 0, tabCaptions.size()), tabCaption);
    return at;
}

void CContentView::RemoveTab(int index)
{
    // The strip goes first: when it refuses the index, the captions must stay as they are, or
    // those after it would name the wrong tabs.
    if (!tabStrip || !tabStrip->DeleteItem(index)) return;
    if (index < tabCaptions.size()) tabCaptions.removeAt(index);
}

void CContentView::SetTabCaption(int index, const QString& tabCaption)
{
    // An index outside the strip is ignored, which also bounds how far the caption list below can
    // grow.
    if (!tabStrip || index < 0 || index >= tabStrip->GetItemCount()) return;
    TCITEM item;
    item.mask = TCIF_TEXT;
    // Only the strip's item gets the shaped text; the caption as given goes into tabCaptions at
    // the end.
    item.text = XTabCtrl::ShapeCaption(tabCaption);
    tabStrip->Tabs()->SetItem(index, item);
    while (tabCaptions.size() <= index) tabCaptions.append(TabCaption(int(tabCaptions.size())));
    // The loop has made sure this entry exists. With 1 caption kept and index 2, it appends the
    // strip's texts for tabs 1 and 2, and entry 2 is then replaced by the unshaped caption.
    tabCaptions[index] = tabCaption;
}

QString CContentView::TabCaption(int index) const
{
    if (index >= 0 && index < tabCaptions.size()) return tabCaptions[index];
    // A tab put into the strip past the kept captions: its shown text, unshaped
    // as far as it can be.
    TCITEM item;
    // Without a strip or such an item the caption is empty, so callers need no check of their own.
    if (!tabStrip || !tabStrip->Tabs() || !tabStrip->Tabs()->GetItem(index, &item)) return QString();
    return item.text.trimmed();
}

void CContentView::SelectTab(int index)
{
    if (!tabStrip) return;
    tabStrip->SetCurSel(index);
    // The selection is read back from the strip instead of taking index as given, and a negative
    // answer becomes 0. It is set before the layout, which works on the current tab.
    currentTab = std::max(0, tabStrip->GetCurSel());
    LayoutControls();
}

// ---------------------------------------------------------------- entry

bool ContentMenus::ShowDesignMenu(QWidget* pressed, const QPoint& pos)
{
    // False tells the caller that no menu was shown; outside design mode and before the initial
    // update there is none.
    if (!m_form.DesignMode() || !m_form.Initialised() || !pressed) return false;
    XTabCtrl* tabStrip = m_form.TabStrip();
    if (tabStrip && pressed == tabStrip->GetSafeHwnd()) {
        ShowTabMenu(pressed->mapToGlobal(pos));
        return true;
    }
    // The press may land on an inner window of a control: the nearest one
    // the control entered in the index names it.
    QWidget* view = m_form.FormWindow();
    // The climb ends at the view itself, so a press on bare surface finds no control and returns
    // false.
    for (QWidget* w = pressed; w && w != view; w = w->parentWidget()) {
        const std::optional<int> found = m_form.ControlOfWindow(w);
        if (!found) continue;
        // The position is relative to the pressed window, but ShowContextMenu expects view
        // coordinates and turns them into global ones itself.
        ShowContextMenu(*found, pressed->mapTo(view, pos));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- control menu

void ContentMenus::ShowContextMenu(int index, const QPoint& point)
{
    const std::vector<CTControl*>& controls = m_form.Controls();
    if (index < 0 || index >= int(controls.size()) || !controls[size_t(index)]) return;
    // The menu and the dialogs run their own event loops, in which the control can be destroyed.
    // The guarded pointer then turns null, which is tested again after each dialog below.
    QPointer<CTControl> control = controls[size_t(index)];
    QWidget* view = m_form.FormWindow();
    XTabCtrl* tabStrip = m_form.TabStrip();

    QMenu menu(view);
    MenuSeam::AddItem(&menu, kMoveUp, Tr("control_item_move_up"));
    MenuSeam::AddItem(&menu, kMoveDown, Tr("control_item_move_down"));
    MenuSeam::AddItem(&menu, kDelete, Tr("control_item_delete"));
    const int tabs = tabStrip ? tabStrip->GetItemCount() : 0;
    if (tabs > 1) {
        QMenu* toTab = menu.addMenu(Tr("control_item_move_tab"));
        // The command carries the tab's index, and the current tab is left out without renumbering
        // the rest: with three tabs and tab 1 current, the items are kFirstTabCommand + 0 and + 2.
        // Tabs beyond kLastTabCommand get no item.
        for (int t = 0; t < tabs && kFirstTabCommand + t <= kLastTabCommand; ++t)
            if (t != m_form.CurrentTab())
                MenuSeam::AddItem(toTab, kFirstTabCommand + t, m_form.TabCaption(t).left(kMenuCaption));
    }
    menu.addSeparator();
    QAction* multilingual = MenuSeam::AddItem(&menu, kMultilingual, Tr("multilingual_field"));
    multilingual->setCheckable(true);
    multilingual->setChecked(control->multilanguage != 0);
    MenuSeam::AddItem(&menu, kScript, Tr("control_item_script"));
    menu.addSeparator();
    control->AddContextMenuItems(&menu);
    MenuSeam::AddItem(&menu, kProperties, Tr("control_item_properties"));

    const int id = MenuSeam::Track(&menu, view->mapToGlobal(point));
    // The control's own items first; it sees every answer, none included.
    control->OnContextMenuCommand(unsigned(id), m_form.Owner());
    // Handling its own item may have ended the control, and the shared commands below all need it.
    if (!control) return;

    switch (id) {
    case kProperties:
        // Only an accepted dialog marks the template as modified; the layout is redone either way.
        if (EditControl(control)) m_form.MarkTemplateModified();
        m_form.LayoutControls();
        return;
    case kDelete:
        if (ModalSeam::MessageBox(view, Tr("control_item_delete_confirm"), Tr("control_item_delete"),
                                  MB_OKCANCEL | MB_ICONQUESTION) != IDOK ||
            !control)
            return;
        // It stays in the list, no longer shown, written, snapped to or
        // counted; its code is free at once.
        control->created = 0;
        m_form.ForgetCode(*control);
        m_form.MarkTemplateModified();
        m_form.LayoutControls();
        return;
    case kMoveUp:
    case kMoveDown:
        if (id == kMoveUp)
            MoveUp(controls, *control);
        else
            MoveDown(controls, *control);
        m_form.MarkTemplateModified();
        m_form.LayoutControls();
        return;
    case kScript: {
        CPropertiesScripts dialog(view);
        // Reading adds the two children when they are missing.
        dialog.onChangeScript = control->extra.Value(QStringLiteral("script_onchange"));
        dialog.onSaveScript = control->extra.Value(QStringLiteral("script_onsave"));
        // Both scripts are written back together, and only after OK on a control that outlived the
        // dialog.
        if (dialog.DoModal() != IDOK || !control) return;
        control->extra.Set(QStringLiteral("script_onchange"), dialog.onChangeScript);
        control->extra.Set(QStringLiteral("script_onsave"), dialog.onSaveScript);
        m_form.MarkTemplateModified();
        return;
    }
    case kMultilingual: control->multilanguage = control->multilanguage ? 0 : 1; return;
    default: break;
    }
    if (id >= kFirstTabCommand && id <= kLastTabCommand) {
        const int tab = id - kFirstTabCommand;
        // The count is the one the menu was built with. A control already on the chosen tab is
        // left alone, so the template isn't marked as modified for nothing.
        if (tab >= tabs || tab == control->tabId) return;
        MoveToTab(controls, *control, tab);
        m_form.MarkTemplateModified();
        m_form.LayoutControls();
    }
}

int ContentMenus::EditControl(CTControl* control)
{
    if (!control) return 0;
    QPointer<CTControl> alive = control;
    // Taken before the dialog, which can change the height; PushBelow needs the old value to deal
    // with the controls underneath.
    const int oldHeight = control->height;
    const int accepted = control->EditProperties();
    // A control destroyed during the dialog is not touched again, but the caller still gets the
    // dialog's answer.
    if (!accepted || !alive) return accepted;
    PushBelow(m_form.Controls(), *control, oldHeight);
    return accepted;
}

// ---------------------------------------------------------------- tab menu

void ContentMenus::ShowTabMenu() { ShowTabMenu(QCursor::pos()); }

void ContentMenus::ShowTabMenu(const QPoint& globalPoint)
{
    XTabCtrl* tabStrip = m_form.TabStrip();
    if (!m_form.DesignMode() || !m_form.Initialised() || !tabStrip || !tabStrip->Tabs()) return;
    // The item rectangles are in the coordinates of the inner tab window, so the global point is
    // mapped there before the hit test.
    const QPoint at = tabStrip->Tabs()->mapFromGlobal(globalPoint);
    const int count = tabStrip->GetItemCount();
    int tab = -1;
    for (int t = 0; t < count && tab < 0; ++t)
        if (tabStrip->GetItemRect(t).contains(at)) tab = t;
    if (tab < 0) return;
    // Selecting first means the menu acts on the tab the user sees, even when another one was
    // current at the press.
    m_form.SelectTab(tab);

    QWidget* view = m_form.FormWindow();
    const std::vector<CTControl*>& controls = m_form.Controls();
    QMenu menu(view);
    // The last argument enables the item. Of three tabs, tab 0 can only move right and tab 2 only
    // left; a sole tab can do neither and can't be deleted.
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
        // Moving exchanges the captions of two neighbours instead of moving strip items. The copy
        // is needed because the next call overwrites this tab's caption. The controls are swapped
        // along with the captions, or they would end up under the wrong name.
        const QString moved = m_form.TabCaption(tab);
        m_form.SetTabCaption(tab, m_form.TabCaption(other));
        m_form.SetTabCaption(other, moved);
        SwapTabs(controls, tab, other);
        m_form.MarkTemplateModified();
        // The selection follows the moved tab to its new place.
        m_form.SelectTab(other);
        break;
    }
    case kTabAdd: {
        CDialogTabName dialog(view);
        dialog.name = Tr("tabcontrol_new");
        if (dialog.DoModal() != IDOK) break;
        // The count is read after the dialog, so the new tab goes to the end of the strip as it is
        // now.
        const int added = m_form.InsertTab(tabStrip->GetItemCount(), dialog.name);
        m_form.MarkTemplateModified();
        m_form.SelectTab(added);
        break;
    }
    case kTabDelete: {
        // Nothing is lost: the tab's controls go to a neighbour first.
        const int target = DesignMenus::RemoveTab(controls, tab, tabStrip->GetItemCount());
        // A negative target means there is no neighbour to take the controls, and the tab stays.
        // Otherwise target is selected after the removal, so it must be an index in the shortened
        // strip.
        if (target < 0) break;
        m_form.RemoveTab(tab);
        m_form.MarkTemplateModified();
        m_form.SelectTab(target);
        break;
    }
    case kTabRename: {
        CDialogTabName dialog(view);
        dialog.name = m_form.TabCaption(tab);
        // The tab index is tested again because the strip may have lost tabs while the dialog was
        // open.
        if (dialog.DoModal() != IDOK || tab >= tabStrip->GetItemCount()) break;
        m_form.SetTabCaption(tab, dialog.name);
        m_form.MarkTemplateModified();
        m_form.LayoutControls();
        break;
    }
    default: break;
    }
    view->update();
}
