#pragma once
// The check box of a content template: a box with the description beside it;
// its value is "on" when checked, else empty text (only the exact text "on"
// checks it). A click on the box is a change that also becomes the default
// state kept in "default_value"; a click on the description toggles the box
// and runs the change script but leaves the default alone.
#include "Vellamor/controls/LabelledControl.h"
#include "xcontrols/XWin.h"

class CJStatic;
class QCheckBox;

class CTCheckBox : public CTLabelledControl, public XCommandTarget {
    Q_OBJECT
public:
    static constexpr int kBoxId = 99;

    CTCheckBox();

    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override;
    int SetValue(const QString& value) override;
    void SnapHeight(int& width, int& height) override;
    int HeightForLines(int) override { return lineHeight + 2 * marginX; }
    int LinesForHeight(int) override { return 1; }
    void SetBackColor(COLORREF colour) override;

    bool OnCommand(int id, int code, QWidget* control) override;

    QCheckBox* Box() const { return m_box; }

protected:
    ControlType Kind() const override { return CT_CHECKBOX; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    FocusHandOff FocusTarget() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Changed();

    QCheckBox* m_box = nullptr;
};
