#pragma once
// The date field of a content template: a bold label with the description
// above one date field. Its value is the field's text (Unix times joined by
// ",", empty when no date is set); its data decides whether the field shows
// the time of day too (any text) or the date alone (empty). Two seconds
// after the user's last change it asks the view to run its change script;
// a value that is loaded is no change and runs nothing.
#include "Vellamor/controls/LabelledControl.h"
#include "Vellamor/widgets/DateNotify.h"
#include <memory>

class CControlTimer;
class CJStatic;
class CRuvelDateCtrl;

class CTTimeCtrl : public CTLabelledControl, public JDateNotifyTarget {
    Q_OBJECT
public:
    static constexpr int kFieldId = 99;
    static constexpr int kChangeTimerId = 768;
    static constexpr int kChangeDelay = 2000;  // milliseconds

    CTTimeCtrl();
    ~CTTimeCtrl() override;

    int Create(const XmlElement* record, int index, QWidget* parent) override;
    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override;
    int SetValue(const QString& value) override;
    void SnapHeight(int& width, int& height) override;
    // One line whatever is asked.
    int HeightForLines(int) override { return CTControl::HeightForLines(1); }
    int LinesForHeight(int) override { return 1; }
    int IsModified() override;
    void SetModified(int flag) override;
    // The field's reports: its focus, and each change (which restarts the
    // two seconds before the change script).
    void OnDateNotify(QWidget* from, int code, quint32 param) override;

    // The date field, made with the control (the view sets its zone before
    // Create).
    CRuvelDateCtrl* dateField = nullptr;

    // kChangeTimerId while the change script waits, else 0.
    int changeTimer = 0;

protected:
    ControlType Kind() const override { return CT_TIME; }
    int FramePixels() const override { return 2; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    FocusHandOff FocusTarget() const override;

private:
    void ApplyShowTime();
    void OnChangeTimer();

    std::unique_ptr<CControlTimer> m_timer;
};
