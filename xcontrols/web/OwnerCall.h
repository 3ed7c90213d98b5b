#pragma once
// A page's call handed on to the owner of its window: the bus command
// "ExecuteCommand" with a PluginDataStruct whose text describes the call,
//   <root><function>NAME</function><data><param>ARG</param>…</data></root>
// ("data" only with arguments). The browser window, the HTML field and the
// editor's HTML view all call their owners so.
#include "bus/BusApi.h"
#include <QString>
#include <QStringList>
#include <optional>

// The owner's answer text, or nothing when nobody answered. sender goes in
// the command's handle (0: none).
std::optional<QString> CallOwner(BusSendFn send, BusHandle owner, BusHandle sender, const QString& function,
                                 const QStringList& params);
