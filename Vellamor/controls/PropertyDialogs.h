#pragma once
// The property dialogs of the control kinds, reached through one factory per
// kind: a control made without a record asks its kind's factory for the
// dialog, fills it, runs it and reads it back. Until a kind's dialog is
// built its factory gives none, and such a control is not created. Tests
// install a dialog of their own.
#include "bus/DataStruct.h"
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The text field's dialog: filled before the run, read after an IDOK.
class CPropertiesCEdit {
public:
    virtual ~CPropertiesCEdit() = default;
    // IDOK or IDCANCEL (xcontrols/ModalSeam.h).
    virtual int DoModal() = 0;

    QString code;
    QString description;
    QString defaultText;
    QString acl;
    int password = 0;
    int lineChoice = 0;  // lines - 1
    int lineCountChanged = 0;
    BusHandle ownerHandle = 0;
    int index = 0;
};

// The date and time field's dialog: data is "on" when the field shows the
// time of day as well, empty for a date alone.
class CPropertiesCTimeCtrl {
public:
    virtual ~CPropertiesCTimeCtrl() = default;
    // IDOK or IDCANCEL (xcontrols/ModalSeam.h).
    virtual int DoModal() = 0;

    QString code;
    QString description;
    QString data;
    QString acl;
    BusHandle ownerHandle = 0;
    int index = 0;
};

// The HTML field's dialog: data is the style sheet path, defaultStyle the
// body's class, asXml whether the value is written as XHTML.
class CPropertiesHTML {
public:
    virtual ~CPropertiesHTML() = default;
    // IDOK or IDCANCEL (xcontrols/ModalSeam.h).
    virtual int DoModal() = 0;

    QString code;
    QString description;
    QString data;
    QString acl;
    QString fileMask;
    QString defaultStyle;
    int asXml = 1;
    BusHandle ownerHandle = 0;
    int index = 0;
};

namespace TPropertyDialogs {
using CEditFactory = std::function<std::unique_ptr<CPropertiesCEdit>(QWidget* parent)>;
// Returns the factory it replaces; an empty one gives no dialog.
CEditFactory SetCEditFactory(CEditFactory factory);
std::unique_ptr<CPropertiesCEdit> MakeCEdit(QWidget* parent);

using CTimeCtrlFactory = std::function<std::unique_ptr<CPropertiesCTimeCtrl>(QWidget* parent)>;
CTimeCtrlFactory SetCTimeCtrlFactory(CTimeCtrlFactory factory);
std::unique_ptr<CPropertiesCTimeCtrl> MakeCTimeCtrl(QWidget* parent);

using HTMLFactory = std::function<std::unique_ptr<CPropertiesHTML>(QWidget* parent)>;
HTMLFactory SetHTMLFactory(HTMLFactory factory);
std::unique_ptr<CPropertiesHTML> MakeHTML(QWidget* parent);
}  // namespace TPropertyDialogs
