#pragma once
// The in-cell editors: an edit field, a push button or check box, and a
// drop-down list. Each is a child of the grid's viewport, one per column,
// kept hidden and disabled while it is not over the current cell. They hand
// navigation keys back to the grid (posted to the grid window as key
// presses) so that the user moves through the grid from inside an editor,
// and the check box and the list commit at once when the grid's immediate
// save is on.
#include "Grid/CellCtrl.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

class CXGrid;
class QAbstractScrollArea;

// What every editor keeps of the grid it sits in.
class CellEditorLink {
protected:
    // Remembers the grid and makes the editor a hidden child of the widget
    // it lives in (the grid's viewport, whose coordinates the grid places
    // editors in), known to the window tools by class name, id and style.
    void Attach(QWidget* editor, QWidget* grid, const QString& className, std::uint32_t style, int id);
    // A key press posted to the grid window, handled there in the event loop.
    void PostGridKey(int key, Qt::KeyboardModifiers modifiers) const;
    // Commits the grid's open editor with hiding when immediate save is on;
    // queued when asked from inside the editor widget's own signal, so that
    // whatever the commit leads to never runs under the widget's feet.
    void CommitIfImmediate(QObject* context, bool queued);
    bool ImmediateSave() const;
    // Gives the focus back to the grid before a focused editor hides, so it
    // does not wander off to another window.
    void ReturnFocus(QWidget* editor) const;
    // Takes the editor off the cell: the focus back to the grid, then hidden,
    // disabled and of no size. 1.
    int HideEditor(QWidget* editor) const;
    // A press of Tab or Shift+Tab (which the window would use to move the focus).
    static bool IsTabPress(const QEvent* e);
    // Tab and Enter move to another cell: Tab goes to the grid as it is,
    // Enter as Down (the next row). False for any other key.
    bool PostCellMove(const QKeyEvent* e) const;
    // The grid drops the open edit: the cell's own value is what stays,
    // nothing is written. False without a grid.
    bool DropEdit() const;
    // A right click on the editor is one on its cell: the grid ends the edit
    // and its owner shows the menu of the row. False when the menu is not
    // the mouse's or there is no grid.
    bool ForwardRightClick(QWidget* editor, const QContextMenuEvent* e) const;

    QPointer<QWidget> m_gridWindow;
    CXGrid* m_grid = nullptr;
};

// An editor made of the widget kind W: what every editor answers alike.
template <class W>
class CellEditorWidget : public W, public CXCellCtrl, protected CellEditorLink {
public:
    int Enable(int flag) override
    {
        W::setEnabled(flag != 0);
        return 1;
    }
    int IsShown() override { return W::isVisible() ? 1 : 0; }

protected:
    // Tab moves between cells, not between windows: a Tab press goes to the
    // editor's own key handling. True when it went there.
    bool TabToKeyPress(QEvent* e)
    {
        if (!IsTabPress(e)) return false;
        this->keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
};

// Single-line edit field.
class CXEditCtrl : public CellEditorWidget<QLineEdit> {
    Q_OBJECT
public:
    CXEditCtrl() = default;

    void SetFont(const QFont& font, bool redraw) override;
    void SetModified(int flag) override;
    int Create(std::uint32_t style, QWidget* grid, int id) override;
    int Place(int x, int y, int width, int height) override;
    int Hide() override;
    void SetValue(const CellValue& v) override;
    CellValue GetValue() override;
    int IsModified() override;
    int DestroyEditor() override;
    int CanCut() override;
    int CanCopy() override;
    int CanPaste() override;
    int CanUndo() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Undo() override;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};

// Push button or check box, by its style (bit 0x2: a check box).
class CXButtonCtrl : public CellEditorWidget<QAbstractButton> {
    Q_OBJECT
public:
    CXButtonCtrl();

    void OnClick(Qt::KeyboardModifiers modifiers, int x, int y) override;
    void SetFont(const QFont& font, bool redraw) override;
    void SetModified(int flag) override;
    int Create(std::uint32_t style, QWidget* grid, int id) override;
    int Place(int x, int y, int width, int height) override;
    int Hide() override;
    void SetValue(const CellValue& v) override;
    CellValue GetValue() override;
    int IsModified() override;
    int Accept() override;
    int DestroyEditor() override;

    bool IsCheckBox() const { return m_style & 0x2u; }
    bool IsThreeState() const;
    // 0 unchecked, 1 checked, 2 indeterminate.
    int CheckState() const { return m_check; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    QSize sizeHint() const override;

private:
    void Toggle();
    void OnOwnClick();

    std::uint32_t m_style = 0;
    int m_check = 0;
    int m_savedCheck = 0;  // the state that counts as unchanged
};

// Drop-down list of fixed choices; each item carries its value.
class CXComboBoxCtrl : public CellEditorWidget<QComboBox> {
    Q_OBJECT
public:
    CXComboBoxCtrl();

    // Appends a choice: its text and the value it stores when picked.
    void AddChoice(const QString& text, int value);

    void OnClick(Qt::KeyboardModifiers modifiers, int x, int y) override;
    void SetFont(const QFont& font, bool redraw) override;
    void SetModified(int flag) override;
    int Create(std::uint32_t style, QWidget* grid, int id) override;
    int Place(int x, int y, int width, int height) override;
    int Hide() override;
    void SetValue(const CellValue& v) override;
    CellValue GetValue() override;
    int IsModified() override;
    int DestroyEditor() override;
    int CanCopy() override;
    void Copy() override;

    // The text the closed list shows: the selected item's, else the text set.
    QString WindowText() const;
    void hidePopup() override;
    void showPopup() override;

    int itemHeight = 0;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void OnSelectionChanged();

    QFont m_font;         // the editor's own copy of the grid's font
    QString m_text;       // the text set while no item is selected
    QString m_savedText;  // the text that counts as unchanged
    bool m_popupOpen = false;
};
