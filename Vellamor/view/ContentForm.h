#pragma once
// What the editor view's parts (its edit commands and focus walk, its
// control scripts, its design menus) use of the view: the controls, the
// tabs, a few facts of the form, and the actions they start. The view implements it; a part never
// sees the view's windows or its other state.
#include "bus/DataStruct.h"
#include <QString>
#include <optional>
#include <vector>

class CTControl;
class QWidget;
class XTabCtrl;

class ContentForm {
public:
    virtual ~ContentForm() = default;
    // The view's own window: where the focus may lie, what messages show over.
    virtual QWidget* FormWindow() = 0;
    // The controls in list order (those deleted in design mode included).
    virtual const std::vector<CTControl*>& Controls() const = 0;
    // The tab shown.
    virtual int CurrentTab() const = 0;
    // The control that got the focus last (-1: none).
    virtual int LastFocused() const = 0;
    // Non-zero while the template's layout is being edited (the controls'
    // own question, CTControlHost::DesignMode, has the same answer).
    virtual int DesignMode() const = 0;
    // The windows of the command buttons, in their order (none outside a frame).
    virtual std::vector<QWidget*> CommandButtons() const = 0;
    virtual void MarkTemplateModified() = 0;
    // The edited document (empty: not stored yet).
    virtual DocumentKey EditedDocument() const = 0;
    // The handle the view reports under, and the window it reports to.
    virtual BusHandle ReportHandle() const = 0;
    virtual BusHandle Owner() const = 0;
    // What a script's "do" directives start.
    virtual void Save() = 0;
    virtual void Exit(int force) = 0;
    virtual void ExitAfterSave() = 0;

    // The initial update made the view's windows.
    virtual bool Initialised() const = 0;
    // The control a window was entered under by its control (none: nullopt).
    virtual std::optional<int> ControlOfWindow(const QWidget* window) const = 0;
    // The code of a control taken out of the template is free again.
    virtual void ForgetCode(const CTControl& control) = 0;
    virtual void LayoutControls() = 0;
    // The tab strip (null before the initial update) and the tabs, whose
    // captions are kept apart from the strip's shaped ones.
    virtual XTabCtrl* TabStrip() const = 0;
    virtual int InsertTab(int index, const QString& caption) = 0;
    virtual void RemoveTab(int index) = 0;
    virtual void SetTabCaption(int index, const QString& caption) = 0;
    virtual QString TabCaption(int index) const = 0;
    virtual void SelectTab(int index) = 0;
};
