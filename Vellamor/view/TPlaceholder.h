#pragma once
// A stand-in control for a record it does not show (the view builds every
// kind itself; a kind's registered maker may hand one out instead). It
// shows its description over a box with its value, keeps the record it was
// made from and gives it back unchanged when the template is written, keeps
// its value for the values record, and is never modified: a document or a
// template passing through the editor loses nothing of such a control.
#include "Vellamor/controls/TControl.h"
#include <QFont>

class CTPlaceholder : public CTControl {
    Q_OBJECT
public:
    explicit CTPlaceholder(ControlType kind) : m_kind(kind) {}

    int Create(const XmlElement* record, int index, QWidget* parent) override;
    int EditProperties() override { return 0; }
    void SetFonts(const QFont* normal, const QFont* bold) override;
    void SetCaption(QString text) override;
    void GetValue(QString& out) override { out = m_value; }
    int SetValue(const QString& value) override
    {
        m_value = value;
        update();
        return 1;
    }
    int IsModified() override { return 0; }
    void SetModified(int) override {}
    void SnapHeight(int&, int&) override {}
    int HeightForLines(int n) override { return m_labelHeight + 4 + n * m_lineHeight; }
    int LinesForHeight(int h) override { return m_lineHeight > 0 ? (h - m_labelHeight - 4) / m_lineHeight : 1; }
    void SetBackColor(COLORREF colour) override;

    // The record as it arrived (with the tab number the loader gave it).
    const XmlElement& Record() const { return m_record; }

protected:
    ControlType Kind() const override { return m_kind; }
    // Nothing to ask: a placeholder is made only from a record.
    bool RunCreateDialog() override { return false; }
    void OnCreateWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    ControlType m_kind;
    XmlElement m_record;
    QString m_value;
    QFont m_normal;
    QFont m_bold;
    int m_labelHeight = 16;
    int m_lineHeight = 16;
    COLORREF m_backColour = kBackColour;
};
