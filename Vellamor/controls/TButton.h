#pragma once
// The button of a content template: its caption is the description, it has
// no value, and a click makes the view run its action script (the field's
// data). A button made in the property dialog has the code "-".
#include "Vellamor/controls/TControl.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XWin.h"

class QPushButton;

class CTButton : public CTControl, public XCommandTarget {
    Q_OBJECT
public:
    static constexpr int kButtonId = 99;

    CTButton();
    ~CTButton() override;

    void SetFonts(const QFont* normal, const QFont* bold) override;
    void SetCaption(QString text) override;
    void GetValue(QString& out) override { out.clear(); }
    int SetValue(const QString&) override { return 1; }
    void SnapHeight(int& width, int& height) override;
    int HeightForLines(int) override { return lineHeight + 2 * marginX; }
    int LinesForHeight(int) override { return 1; }
    void SetBackColor(COLORREF colour) override { m_backColour = colour; }

    bool OnCommand(int id, int code, QWidget* control) override;

    QPushButton* Button() const;

protected:
    ControlType Kind() const override { return CT_BUTTON; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    XButton m_button;
    const QFont* m_normal = nullptr;
    const QFont* m_bold = nullptr;
    bool m_windows = false;
    COLORREF m_backColour = kBackColour;
};
