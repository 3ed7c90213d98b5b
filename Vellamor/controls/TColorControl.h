#pragma once
// The colour field of a content template: a bold label over a one-line edit
// holding the colour as "#RRGGBB", painted on the colour it names with black
// or white text (whichever reads better), and a button that opens the colour
// dialog. The value is the text as given or typed.
#include "Vellamor/controls/LabelledControl.h"
#include "xcontrols/XWin.h"
#include <QFont>
#include <functional>
#include <memory>

class CJEdit;
class CJStatic;
class XButton;

// The colour field's dialog: data is the default colour text.
class CPropertiesColor : public CControlProperties {};

class CTColorControl : public CTLabelledControl, public XCommandTarget {
    Q_OBJECT
public:
    static constexpr int kOpenButtonId = 57005;

    CTColorControl();
    ~CTColorControl() override;

    int Create(const XmlElement* record, int index, QWidget* parent) override;
    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override;
    // A changed text counts as the user's change.
    int SetValue(const QString& value) override;
    // flag 0: the text is shown without counting as a change.
    void SetDefaultValue(const QString& value, int flag) override;
    int IsModified() override;
    void SetModified(int flag) override;
    void Undo() override;
    // One line whatever is asked.
    int HeightForLines(int) override { return CTControl::HeightForLines(1); }
    int LinesForHeight(int) override { return 1; }
    void SnapHeight(int&, int& h) override { h = HeightForLines(1); }
    bool OnCommand(int id, int code, QWidget* control) override;

    // The colour a text names: "#" and hexadecimal digits read as 0xRRGGBB
    // (the low 24 bits), as a COLORREF (red in the low byte); black without
    // "#" or digits. An empty text means the field's own value.
    COLORREF ParseColour(const QString& text = QString());
    // The colour the edit box is painted on, and its text colour.
    COLORREF PaintedColour() const { return m_painted; }
    static bool TextIsBlack(COLORREF background);
    // The dialog on the present colour; a new colour becomes the value.
    void OpenColourDialog();

    CJEdit* Edit() const { return m_edit; }
    XButton* OpenButton() const { return m_button; }

protected:
    ControlType Kind() const override { return CT_COLOR; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    FocusHandOff FocusTarget() const override;
    InnerFocus InnerFocusOf(const QObject* watched) const override;

private:
    void PaintEdit();

    CJEdit* m_edit = nullptr;
    XButton* m_button = nullptr;
    QFont m_buttonFont;
    bool m_loading = false;
    COLORREF m_painted = 1;
};
