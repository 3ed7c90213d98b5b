#pragma once
// The property dialogs' data of the drop-down list, the list, the check box,
// the button and the static text: what each adds to the shared properties
// (ControlProperties.h), filled before the run, read after an IDOK.
#include "Vellamor/controls/ControlProperties.h"

// Drop-down lists and lists share it; only lists read `dual`.
class CPropertiesCListBox : public CControlProperties {
public:
    QString defaultValue;
    int dual = 0;
    // A drop-down list is one line high and has a single panel.
    int linesEnabled = 1;
    int dualShown = 1;
};

// defaultValue: "on" checked, empty text clear.
class CPropertiesCheckBox : public CControlProperties {
public:
    QString defaultValue;
};

// A button has no code of its own; data is its action script.
class CPropertiesButton : public CControlProperties {};

// The static text has its description alone.
class CPropertiesStatic : public CControlProperties {};
