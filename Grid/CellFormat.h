#pragma once
// The one format record of a grid: the colours and fonts a cell is painted
// with. The display hook fills it per cell; the painter reads it.
//
// A colour that is not valid (QColor()) stands for the system colour of its
// role and is looked up in the grid's palette each time it is painted, so
// cells follow the user's colour scheme even after it changes.
#include "bus/GridRecords.h"
#include <QColor>
#include <QFont>

// A COLORREF (0x00BBGGRR) as a colour; kSystemColour gives the invalid
// colour that means "the system colour".
inline QColor ColourFromRef(std::int32_t ref)
{
    if (ref == kSystemColour) return QColor();
    const auto u = std::uint32_t(ref);
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}
inline constexpr QRgb RgbFromRef(std::uint32_t ref)
{
    return qRgb(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

struct CellFormat {
    // An ordinary cell: window, window text.
    QColor background, textColor;
    // The current cell when it is editable: window, window text.
    QColor currentBackground, currentTextColor;
    // A selected cell while the grid has the focus: highlight, highlight text.
    QColor selectedBackground, selectedTextColor;
    // A selected cell while the grid has no focus.
    QColor inactiveBackground = QColor::fromRgb(RgbFromRef(0xDDDDDD));
    QColor inactiveTextColor;
    // Cell outline: left, right, top, bottom edges.
    QColor lineColours[4] = {QColor(), QColor::fromRgb(RgbFromRef(0xE5E5E5)), QColor(),
                             QColor::fromRgb(RgbFromRef(0xE5E5E5))};
    int lineFlag = 0;
    // Focus rectangle of the current cell; noFocusRect suppresses it.
    QColor focusBackground;
    QColor focusTextColor = QColor::fromRgb(RgbFromRef(0xC86400));
    int noFocusRect = 1;
    // Fonts of the current cell and of the others; null: the grid's default font.
    const QFont* currentFont = nullptr;
    const QFont* font = nullptr;
};
