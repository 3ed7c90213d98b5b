#pragma once
// The text field of a content template: a bold label with the description
// above a one-line or multi-line spell-checked edit. A password field hides
// its characters, and its value is the MD5 digest of the text in the
// program's code page; a text the code page cannot hold is refused when the
// view asks whether the field may be saved, never digested in an altered form.
#include "Vellamor/controls/TControl.h"

#include <memory>

class CJStatic;
class JEditCore;

class CTEdit : public CTControl {
    Q_OBJECT
public:
    static constexpr int kEditId = 99;
    static constexpr int kMaxText = 4096000;

    explicit CTEdit(QWidget* surface = nullptr);
    ~CTEdit() override;

    void SetFonts(const QFont* normal, const QFont* bold) override;
    void SetCaption(QString text) override;
    void GetValue(QString& out) override;
    int SetValue(const QString& value) override;
    int CanClose(int closing) override;
    void SnapHeight(int& width, int& height) override;
    int HeightForLines(int n) override { return LabelAndLinesHeight(labelHeight, n); }
    int LinesForHeight(int h) override { return LinesBelowLabel(labelHeight, h); }
    int IsModified() override;
    void SetModified(int flag) override;
    void SetBackColor(COLORREF colour) override;
    void Undo() override;

    // The field's label and edit; asking for them makes those of a field not
    // shown yet (see MakeWindows). The edit's inner QLineEdit or
    // QPlainTextEdit is a child of the field itself, with no window around it.
    JEditCore* Edit() const;
    CJStatic* Label() const;
    // Whether the label and the edit exist yet (never makes them).
    bool WindowsMade() const { return m_windows; }
    bool IsPassword() const;
    void setVisible(bool visible) override;

    // The label's pixel height (from the fonts); the text lines below it are
    // lineHeight high.
    int labelHeight = 16;

protected:
    ControlType Kind() const override { return CT_EDIT; }
    bool CommaInX() const override { return true; }
    bool RunPropertyDialog(PropertyRoad road) override;
    double DefaultWidth() const override { return 1000.0; }
    void OnCreateWindow() override;

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the label and the edit of a field that waits for them, in the
    // focus chain where they would have been, with what was kept for them.
    void MakeWindows();
    // Whether the windows exist, making those of a waiting field.
    bool Ready();
    void PlaceWindows();

    std::unique_ptr<JEditCore> m_edit;
    CJStatic* m_label = nullptr;
    const QFont* m_normal = nullptr;
    const QFont* m_bold = nullptr;
    bool m_windows = false;
    // A multi-line field in a view makes its label and edit only when it
    // first shows or something needs them: the fields of a tab not shown
    // cost one window each. Until then it keeps its caption, value and
    // modified state.
    bool m_waiting = false;
    QString m_keptCaption;
    QString m_keptValue;
    bool m_keptModified = false;
    COLORREF m_backColour = kBackColour;
};
