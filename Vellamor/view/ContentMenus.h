#pragma once
// The design-mode menus of the editor view: the control menu (order,
// deletion, tab, multilingual flag, script, the control's own items,
// properties) and the tab strip menu (order, adding, deleting, renaming).
// Menus run through MenuSeam, dialogs and the question through ModalSeam.

class CTControl;
class ContentForm;
class QPoint;
class QWidget;

class ContentMenus {
public:
    explicit ContentMenus(ContentForm& form) : m_form(form) {}

    // A right click the design mode's mouse handling takes: on a control's
    // window (or inside one) the control menu, on the tab strip the tab
    // menu; false (nothing shown) for any other window or outside design
    // mode. pos is in pressed's coordinates.
    bool ShowDesignMenu(QWidget* pressed, const QPoint& pos);
    // The control menu of the control at index at point (view coordinates).
    void ShowContextMenu(int index, const QPoint& point);
    // The tab menu for the tab under the global point (the mouse by default).
    void ShowTabMenu();
    void ShowTabMenu(const QPoint& globalPoint);
    // The control's properties; when its height changed, the controls below
    // it on its tab move with its bottom. Non-zero when accepted.
    int EditControl(CTControl* control);

private:
    ContentForm& m_form;
};
