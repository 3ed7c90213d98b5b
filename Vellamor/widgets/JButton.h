#pragma once
// The frame of the editor's group-box control (a "Button" of group-box style),
// painted on its own background colour.
#include "xcontrols/WinStyles.h"
#include <QGroupBox>
#include <cstdint>

class CJButton : public QGroupBox {
    Q_OBJECT
public:
    explicit CJButton(QWidget* parent = nullptr);
    // Makes the frame a child of parent at rect with the text, style bits and id.
    void Create(const QString& text, std::uint32_t style, const QRect& rect, QWidget* parent, int id);

    void SetBackColor(COLORREF colour);
    COLORREF BackColor() const { return m_backColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_backColour = RGB(224, 224, 224);
};
