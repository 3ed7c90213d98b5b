#pragma once
// The property dialogs' data of the text field, the date and time field and
// the HTML field: what each adds to the shared properties
// (ControlProperties.h), filled before the run, read after an IDOK.
#include "Vellamor/controls/ControlProperties.h"

// The text field's dialog: data is the default text.
class CPropertiesCEdit : public CControlProperties {
public:
    QString defaultText;
    int password = 0;
};

// The date and time field's dialog: data is "on" when the field shows the
// time of day as well, empty for a date alone.
class CPropertiesCTimeCtrl : public CControlProperties {};

// The HTML field's dialog: data is the style sheet path, defaultStyle the
// body's class, asXml whether the value is written as XHTML.
class CPropertiesHTML : public CControlProperties {
public:
    QString fileMask;
    QString defaultStyle;
    int asXml = 1;
};
