#pragma once
// A colour value as dialogs and templates keep it (0x00BBGGRR), as Qt paints it.
#include "xcontrols/WinStyles.h"
#include <QColor>

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
