#pragma once
// Payload records of Main's configuration commands. Other modules fill them
// when they send "GetConfigValue", "SetConfigValue", "GetConfigArray" and
// "SetConfigArray" to Main.

#include <QString>
#include <map>

// Ordered map of one configuration section: key -> value.
using ConfigMap = std::map<QString, QString>;

// "SetConfigValue" (payload) and "GetConfigValue" (payload with section and
// key; out receives section, key and the value).
struct ConfigValueRecord {
    QString section;
    QString key;
    QString value;

    QString GetSection() const { return section; }
    QString GetKey() const { return key; }
    QString GetValue() const { return value; }
};

// "SetConfigArray" and "GetConfigArray": the map belongs to the sender; Main
// reads it (Set) or replaces its contents (Get).
struct ConfigArrayRecord {
    QString section;
    ConfigMap* values = nullptr;
};
