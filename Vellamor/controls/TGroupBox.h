#pragma once
// The group box of a content template: a captioned frame that gathers the
// controls drawn over it. It has no value and its code is always "-".
#include "Vellamor/controls/TControl.h"
#include <functional>
#include <memory>

class CJButton;

// The group box's dialog: a caption and the access map.
class CPropertiesGroupBox : public CControlProperties {};

class CTGroupBox : public CTControl {
    Q_OBJECT
public:
    static constexpr int kFrameId = 99;

    int Create(const XmlElement* record, int index, QWidget* parent) override;
    void SetFonts(const QFont* normal, const QFont* bold) override;
    void SetCaption(QString text) override;
    void GetValue(QString& out) override { out.clear(); }
    int SetValue(const QString&) override { return 0; }
    int IsModified() override { return 0; }
    void SetModified(int) override {}
    void SetBackColor(COLORREF colour) override;
    void SnapHeight(int& w, int& h) override;

    CJButton* Frame() const { return m_frame; }

protected:
    ControlType Kind() const override { return CT_GROUPBOX; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    CJButton* m_frame = nullptr;
    const QFont* m_normal = nullptr;
    const QFont* m_bold = nullptr;
    bool m_windows = false;
    COLORREF m_backColour = kBackColour;
};
