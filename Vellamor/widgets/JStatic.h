#pragma once
// A label of the editor: painted on its own background colour (a diagonal
// cross hatch in the colour AND 0xCCCCCC for read-only controls), text drawn
// over it by the static's style bits. A label made with SS_NOTIFY hands a click
// to its window as command 666 (the control: the label), never as the plain
// click notification.
#include "xcontrols/WinStyles.h"
#include <QBrush>
#include <QLabel>
#include <cstdint>

class CJStatic : public QLabel {
    Q_OBJECT
public:
    static constexpr int kClickCommand = 666;

    explicit CJStatic(QWidget* parent = nullptr);
    // Makes the label a child of parent at rect with the text, style bits and id.
    void Create(const QString& text, std::uint32_t style, const QRect& rect, QWidget* parent, int id);

    // The new background colour; the brush becomes a solid one of it, or the
    // hatch when readOnly is 1. The label repaints.
    void SetBackColor(COLORREF colour);
    COLORREF BackColor() const { return m_backColour; }
    const QBrush& BackBrush() const { return m_brush; }

    // 1 makes the next SetBackColor use the hatch.
    int readOnly = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    COLORREF m_backColour = RGB(224, 224, 224);
    QBrush m_brush;
    bool m_pressed = false;
};
