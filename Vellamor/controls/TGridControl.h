#pragma once
// The grid field of a content template: a labelled area showing an empty
// view of the module "Grid". It carries the column list its property dialog
// edits (extra's "data") but feeds the view nothing, has no value and never
// reports a change, so saving a document stores nothing under its code.
#include "Vellamor/controls/LabelledControl.h"
#include <QPointer>
#include <functional>
#include <memory>

class CJStatic;

// The grid field's dialog: the column list travels as an element.
class PropertiesGridControl : public CControlProperties {
public:
    XmlElement columns;  // extra's "data" element
};

class CTGridControl : public CTLabelledControl {
    Q_OBJECT
public:
    int Create(const XmlElement* record, int index, QWidget* parent) override;
    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override { out.clear(); }
    int SetValue(const QString&) override { return m_windows ? 1 : 0; }
    int IsModified() override { return 0; }
    void SetModified(int) override {}
    int HeightForLines(int n) override { return LabelAndLinesHeight(labelHeight, n); }
    int LinesForHeight(int h) override { return LinesBelowLabel(labelHeight, h); }
    void SnapHeight(int& w, int& h) override;

    // The frame holding the Grid view, and the view (null without them).
    QWidget* Frame() const { return m_frame.data(); }
    QWidget* GridView() const { return m_gridView.data(); }
    bool HasWindows() const { return m_windows; }

    // The label's pixel height (from the fonts); the lines below it are
    // lineHeight high.
    int labelHeight = 16;

protected:
    ControlType Kind() const override { return CT_GRID; }
    bool RunPropertyDialog(PropertyRoad road) override;
    double DefaultWidth() const override { return 1000.0; }
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    FocusHandOff FocusTarget() const override;

private:
    bool RunDialog(PropertiesGridControl& dlg);

    QPointer<QWidget> m_frame;
    QPointer<QWidget> m_gridView;
};
