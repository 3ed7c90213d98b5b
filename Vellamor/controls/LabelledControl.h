#pragma once
// The base of the template controls that show their description in a label
// of their own beside their inner widget (lists, trees, the file, date,
// colour, rights, grid and check-box fields): the label, the fonts the view
// hands over, whether the windows are made yet and the background colour,
// with the caption and colour operations that only reach the label.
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

protected:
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
