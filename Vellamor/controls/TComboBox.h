#pragma once
// The drop-down list of a content template: a bold label with the
// description above an editable combo box whose items come from the server's
// evaluation of the field's item script ("value:text" lines). The value is
// the chosen item's value; typed text that chose nothing stands for the
// first item beginning with it. A value set from outside is chosen only once
// the current event is done, and it is no change: no script runs.
#include "Vellamor/controls/ItemLines.h"
#include "Vellamor/controls/LabelledControl.h"
#include "xcontrols/XComboBox.h"
#include "xcontrols/XWin.h"
#include <QMap>

class CJStatic;
class QComboBox;

class CTComboBox : public CTLabelledControl, public XCommandTarget {
    Q_OBJECT
public:
    CTComboBox();
    ~CTComboBox() override;

    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override;
    int SetValue(const QString& value) override;
    void SnapHeight(int& width, int& height) override;
    int LinesForHeight(int) override { return 1; }

    void GetSelection(QString& value, QString& text) override;
    void SetItems(const QString& lines) override;
    int ItemCount() const override;
    void SelectFirstItem() override;

    bool OnCommand(int id, int code, QWidget* control) override;

    QComboBox* Combo() const;

protected:
    ControlType Kind() const override { return CT_COMBOBOX; }
    int FramePixels() const override { return 8; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    FocusHandOff FocusTarget() const override;
    InnerFocus InnerFocusOf(const QObject* watched) const override;

private:
    XComboBox m_combo;
    QMap<int, QString> m_valueAt;
    QMap<QString, int> m_positionOf;
};
