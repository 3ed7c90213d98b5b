#pragma once
// Receivers of bus commands.
#include "bus/CatcherRegistry.h"
#include "bus/DataStruct.h"
#include <QObject>
#include <QString>

// Anything that owns a bus handle derives from this beside its Qt base.
class CCatcher {
public:
    virtual ~CCatcher() = default;
    // 1 = handled, 0 = not handled.
    virtual int OnBusCommand(BusHandle handle, const DataStruct* in, void* out);
};

// A module's listener and the base of its application object. The module's
// dispatcher is its OnBusCommand override.
class ListenCom : public CCatcher {
public:
    explicit ListenCom(QString name = QString()) : moduleName(std::move(name)) {}
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // A sub-handle's entry left the registry (its number is freed next):
    // what the module kept for that window goes with it.
    virtual void OnWindowUnregistered(BusHandle) {}

    QString moduleName;
    BusHandle moduleHandle = 0;  // 0 until registration returns it
    CatcherRegistry registry;    // sub-handle -> window object and receiver
};
