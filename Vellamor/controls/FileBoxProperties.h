#pragma once
// The file field's property dialog data: what it adds to the shared
// properties (ControlProperties.h), where data is the name mask of the
// upload (empty: the view's default).
#include "Vellamor/controls/ControlProperties.h"

class CPropertiesFileBox : public CControlProperties {
public:
    QString imageX;  // wanted width: empty, a number, or "<" and a bound
    QString imageY;
    int canPaste = 0;
};
