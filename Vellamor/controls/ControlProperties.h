#pragma once
// What a control hands its kind's property dialog and takes back. Every
// kind's dialog data derives from CControlProperties, which holds what the
// kinds share (code, description, data, access list, the owner and the index
// the code test needs, the line choice of the kinds with a line count), and
// adds only its own fields. The control fills the data before the run and
// reads it after an IDOK (CTControl::ExchangeProperties).
//
// A dialog is reached through the factory of its data class: a control made
// without a record asks it for the dialog. With no factory installed (tests
// that do not install one) there is no dialog, and such a control is not
// created. The module installs the real dialogs (Properties::InstallDialogs);
// tests install stand-ins of their own.
#include "bus/DataStruct.h"
#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <typeinfo>

class QWidget;

class CControlProperties {
public:
    virtual ~CControlProperties() = default;
    // IDOK or IDCANCEL (xcontrols/ModalSeam.h).
    virtual int DoModal() = 0;

    QString code;
    QString description;
    QString data;
    QString acl;
    BusHandle ownerHandle = 0;
    int index = 0;
    int lineChoice = 0;  // lines - 1
    int lineCountChanged = 0;
};

namespace TPropertyDialogs {
template <class Data>
using Factory = std::function<std::unique_ptr<Data>(QWidget* parent)>;

// The one place the factory of a data class is kept (it holds a Factory<Data>).
std::any& Slot(const std::type_info& data);

// Returns the factory it replaces; an empty one gives no dialog.
template <class Data>
Factory<Data> SetFactory(Factory<Data> factory)
{
    std::any& slot = Slot(typeid(Data));
    Factory<Data> previous = slot.has_value() ? std::any_cast<Factory<Data>>(slot) : Factory<Data>();
    slot = std::move(factory);
    return previous;
}

// The dialog of that data class, or null without a factory.
template <class Data>
std::unique_ptr<Data> Make(QWidget* parent)
{
    const auto* factory = std::any_cast<Factory<Data>>(&Slot(typeid(Data)));
    return factory && *factory ? (*factory)(parent) : nullptr;
}
}  // namespace TPropertyDialogs
