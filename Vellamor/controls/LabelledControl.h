#pragma once
// The base of the template controls that show their description in a label
// of their own beside their inner widget (lists, trees, the file, date,
// colour, rights, grid and check-box fields): the label, the fonts the view
// hands over, whether the windows are made yet and the background colour,
// with the caption and colour operations that only reach the label.
#include "Vellamor/controls/TControl.h"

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
    CJStatic* m_label = nullptr;
    const QFont* m_normal = nullptr;
    const QFont* m_bold = nullptr;
    bool m_windows = false;
    COLORREF m_backColour = kBackColour;
};
