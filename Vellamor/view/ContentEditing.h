#pragma once
// The editor view's edit commands (cut, copy, paste, undo, redo) on the
// focused field, the Tab order of fill-in mode and what the view does when
// it gains the focus.

class ContentForm;
class QWidget;

class ContentEditing {
public:
    // The edit menu's commands while the editor is active.
    enum EditCommand { kEditCopy = 57634, kEditCut = 57635, kEditPaste = 57637, kEditUndo = 57643, kEditRedo = 57644 };

    explicit ContentEditing(ContentForm& form) : m_form(form) {}

    // Runs an edit command on the focused field; false for other ids.
    bool OnEditCommand(int id);
    // 1 enabled, 0 disabled, -1 for an id that is no edit command.
    int EditCommandEnabled(int id) const;
    // The edited page of an HTML field (the browser or its focus proxy).
    static bool IsBrowserWindow(const QWidget* window);
    // The control holding the keyboard focus, -1 when none does.
    int GetFocusedControlIndex() const;
    // Tab and Shift+Tab in fill-in mode: the next or previous present
    // control of the focused one's tab in reading order, wrapping round.
    void FocusNextControl();
    void FocusPreviousControl();
    // The focus came to the view: on to its focus control when that lies on
    // the current tab, and the help page of the mode announced.
    void OnSetFocus();

private:
    void FocusStep(bool forward);

    ContentForm& m_form;
};
