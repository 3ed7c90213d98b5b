#pragma once
// The property dialogs of the drop-down list, the list, the check box, the
// button and the static text, reached like the other kinds' through one
// factory per dialog: filled before the run, read after an IDOK. With no
// factory installed a control of that kind made without a record is not
// created and EditProperties answers 0.
#include "bus/DataStruct.h"
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// Drop-down lists and lists share it; only lists read `dual`.
class CPropertiesCListBox {
public:
    virtual ~CPropertiesCListBox() = default;
    // IDOK or IDCANCEL (xcontrols/ModalSeam.h).
    virtual int DoModal() = 0;

    QString code;
    QString description;
    QString data;
    QString acl;
    QString defaultValue;
    int dual = 0;
    int lineChoice = 0;  // lines - 1
    int lineCountChanged = 0;
    // A drop-down list is one line high and has a single panel.
    int linesEnabled = 1;
    int dualShown = 1;
    BusHandle ownerHandle = 0;
    int index = 0;
};

// defaultValue: "on" checked, empty text clear.
class CPropertiesCheckBox {
public:
    virtual ~CPropertiesCheckBox() = default;
    virtual int DoModal() = 0;

    QString code;
    QString description;
    QString defaultValue;
    QString acl;
    BusHandle ownerHandle = 0;
    int index = 0;
};

// A button has no code of its own; data is its action script.
class CPropertiesButton {
public:
    virtual ~CPropertiesButton() = default;
    virtual int DoModal() = 0;

    QString description;
    QString data;
    QString acl;
    BusHandle ownerHandle = 0;
    int index = 0;
};

class CPropertiesStatic {
public:
    virtual ~CPropertiesStatic() = default;
    virtual int DoModal() = 0;

    QString description;
    QString acl;
    BusHandle ownerHandle = 0;
    int index = 0;
};

namespace TPropertyDialogs {
// Each setter returns the factory it replaces; an empty one gives no dialog.
using CListBoxFactory = std::function<std::unique_ptr<CPropertiesCListBox>(QWidget* parent)>;
CListBoxFactory SetCListBoxFactory(CListBoxFactory factory);
std::unique_ptr<CPropertiesCListBox> MakeCListBox(QWidget* parent);

using CheckBoxFactory = std::function<std::unique_ptr<CPropertiesCheckBox>(QWidget* parent)>;
CheckBoxFactory SetCheckBoxFactory(CheckBoxFactory factory);
std::unique_ptr<CPropertiesCheckBox> MakeCheckBox(QWidget* parent);

using ButtonFactory = std::function<std::unique_ptr<CPropertiesButton>(QWidget* parent)>;
ButtonFactory SetButtonFactory(ButtonFactory factory);
std::unique_ptr<CPropertiesButton> MakeButton(QWidget* parent);

using StaticFactory = std::function<std::unique_ptr<CPropertiesStatic>(QWidget* parent)>;
StaticFactory SetStaticFactory(StaticFactory factory);
std::unique_ptr<CPropertiesStatic> MakeStatic(QWidget* parent);
}  // namespace TPropertyDialogs
