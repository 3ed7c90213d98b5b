#pragma once
// Receivers of bus commands.
#include "DataStruct.h"
#include <QObject>
#include <QString>
#include <map>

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

    QString moduleName;
    BusHandle moduleHandle = 0;            // 0 until registration returns it
    std::map<BusHandle, QObject*> windows;  // sub-handle -> window object
    std::map<BusHandle, CCatcher*> catchers;  // sub-handle -> receiver
};
