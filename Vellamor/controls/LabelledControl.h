#pragma once
// The base of the template controls that show their description in a label
// of their own beside their inner widget (lists, trees, the file, date,
// colour, rights, grid and check-box fields): the label, the fonts the view
// hands over, whether the windows are made yet and the background colour,
// with the caption and colour operations that only reach the label, and
// the focus road: whichever of its windows takes the focus, the view's
// current control becomes this one.
#include "Vellamor/controls/TControl.h"
#include <initializer_list>

class CJStatic;

class CTLabelledControl : public CTControl {
    Q_OBJECT
public:
    // The label shows the caption once the windows exist.
    void SetCaption(QString text) override;
    // The colour is kept for the label made later and handed to one made.
    void SetBackColor(COLORREF colour) override;

    CJStatic* Label() const { return m_label; }

    // An inner widget taking the focus makes this the view's current control
    // (as InnerFocusOf tells); everything else goes on to the key hook.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Where the control's own focus goes on to: the inner widget (null: none,
    // the focus stays) and whether it gets the reason the control got the
    // focus for or Qt::OtherFocusReason. A line edit tabbed into selects its
    // text, so the reason decides whether the caret stays where it was.
    struct FocusHandOff {
        QWidget* widget = nullptr;
        bool keepsReason = true;
    };
    virtual FocusHandOff FocusTarget() const { return {}; }
    // After the focus was handed on to target.
    virtual void FocusHandedOn(QWidget* target) { (void)target; }

    // What an inner widget's taking the focus does.
    struct InnerFocus {
        // One of the widgets whose focus is the control's.
        bool inner = false;
        // Non-null: the focus is told as this widget's notification code,
        // as the system's list and combo boxes tell their parent; the
        // control's OnCommand answers it. Null: the current control is set.
        QWidget* notifier = nullptr;
        int code = 0;
        // Every event of the widget ends here unanswered: its wrapper already
        // shows its keys to the control, so the key hook must not run twice.
        bool endsHere = false;
    };
    virtual InnerFocus InnerFocusOf(const QObject* watched) const
    {
        (void)watched;
        return {};
    }

    // The control itself took the focus: it becomes the view's current
    // control and hands the focus on (FocusTarget).
    void focusInEvent(QFocusEvent* event) override;

    // Makes the label: the description in the control's colour and bold font.
    void MakeLabel(std::uint32_t style = WS_CHILD | WS_VISIBLE);
    // Once the inner widgets are made: the windows count as made, and the
    // view finds the control from itself, its label and the widgets given.
    void WindowsMade(std::initializer_list<QWidget*> widgets);
    // The view finds the control from w too (nothing for a null one).
    void Register(QWidget* w);

    CJStatic* m_label = nullptr;
    const QFont* m_normal = nullptr;
    const QFont* m_bold = nullptr;
    bool m_windows = false;
    COLORREF m_backColour = kBackColour;
};
