#pragma once
// A server function run through the editor's owner: the bus command
// "ExecuteCommand" to owner, the sender's handle in the record's `handle`, its
// payload a PluginDataStruct with the command "ExecuteCommand" and the text
//     <root><function>NAME</function><data><param>ARG</param>…</data></root>
// ("data" only when there are arguments). The answer is the owner's text, ""
// when it gave none.
#include "bus/DataStruct.h"
#include <QString>
#include <QStringList>

namespace OwnerCommand {
QString Execute(BusHandle owner, BusHandle sender, const QString& function, const QStringList& args);
}  // namespace OwnerCommand
