#pragma once
// The rights field of a content template: a bold label, a row of four picker
// buttons (geography, fields of activity, roles, users) that start nothing
// yet, and a box with the access-rights text. It shows the value it is given;
// at one line's height the user may edit it (and the edit is stored), taller
// it is a read-only multi-line box.
#include "Vellamor/controls/LabelledControl.h"
#include <array>
#include <functional>
#include <memory>

class CJEdit;
class CJStatic;
class QPushButton;

// The rights field's dialog (the text field's form): filled before the run,
// read after an IDOK.
class CPropertiesRights : public CControlProperties {
public:
    QString defaultText;
};

class CTRights : public CTLabelledControl {
    Q_OBJECT
public:
    static constexpr int kEditId = 99;
    static constexpr int kMaxText = 1024000;
    static constexpr int kButtonSize = 24;
    static constexpr int kButtonGap = 5;
    static constexpr int kGapBelowButtons = 7;
    // Room a picker keeps on each side of its caption (the button's frame and margin).
    static constexpr int kCaptionPadding = 8;

    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override;
    // Shows the value; loading is no change.
    int SetValue(const QString& value) override;
    int IsModified() override;
    void SetModified(int flag) override;
    void Undo() override;
    void SnapHeight(int& w, int& h) override;

    CJEdit* Edit() const { return m_edit; }
    // Left to right: geography (95), fields of activity (97), roles (98), users (96);
    // each caption whole, or ended in "…" when the field is too narrow (the
    // tool tip holds it whole).
    const std::array<QPushButton*, 4>& Buttons() const { return m_buttons; }

protected:
    ControlType Kind() const override { return CT_RIGHTS; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    FocusHandOff FocusTarget() const override;
    InnerFocus InnerFocusOf(const QObject* watched) const override;
    void FocusHandedOn(QWidget* target) override;

private:
    void LayOutPickers(int row, int rowWidth);

    CJEdit* m_edit = nullptr;
    std::array<QPushButton*, 4> m_buttons{};
};
