#pragma once
// The static text of a content template: its description shown across the
// control, with no label and no value. Its code is always "-", so a saved
// template never takes it for a field of the document.
#include "Vellamor/controls/TControl.h"

class CJStatic;

class CTStatic : public CTControl {
    Q_OBJECT
public:
    static constexpr int kTextId = 99;

    CTStatic();

    void SetFonts(const QFont* normal, const QFont* bold) override;
    void SetCaption(QString text) override;
    void GetValue(QString& out) override { out.clear(); }
    int SetValue(const QString&) override { return 0; }
    int SetValueQuiet(const QString&) override { return 0; }
    int IsModified() override { return 0; }
    void SetModified(int) override {}
    void SnapHeight(int& width, int& height) override;
    void SetBackColor(COLORREF colour) override;

    CJStatic* Text() const { return m_text; }

protected:
    ControlType Kind() const override { return CT_STATIC; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    CJStatic* m_text = nullptr;
    const QFont* m_normal = nullptr;
    const QFont* m_bold = nullptr;
    bool m_windows = false;
    COLORREF m_backColour = kBackColour;
};
