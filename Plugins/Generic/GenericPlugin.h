#pragma once
// Generic: lists and document operations of a folder answered by a program
// on the server. Every server-backed command becomes one
// "RequestServerPlugin" to Main: a "root" with "program" (the settings'
// "script"), empty "arguments" and "text" holding the request element.
// Nothing is kept between calls.
#include "bus/PluginApi.h"
#include "xml/XmlElement.h"
#include <QString>

namespace GenericPlugin {

// The one entry behind ExecutePluginCommand: 1 when the command is known and
// answered, 0 (answer untouched) otherwise.
int HandleCommand(const PluginDataStruct* request, PluginDataStruct* answer);

// The server requests. settings is the "_plugin"/"grid" element of the
// incoming record; each function sends one request and gives what it read.
QString RequestDirectoryList(int id, const XmlElement& settings, const XmlElement& filter);
QString RequestGridHeader(int id, const XmlElement& settings, const XmlElement& filter);
// True only when the program's answer has "result" exactly "yes".
bool RequestUpdateItem(int id, int column, const QString& value, const XmlElement& settings);
// True only when the program's answer has "result" exactly "yes".
bool RequestDeleteDocument(const QString& idText, const XmlElement& settings);
XmlElement RequestOpenDocument(int id, int folder, const XmlElement& data, const XmlElement& settings);
XmlElement RequestSaveDocument(int id, int folder, const XmlElement& data, const XmlElement& settings);

// The "root" sent for a request element: "program", "arguments", "text".
QString ServerRequest(const XmlElement& settings, const XmlElement& text);

}  // namespace GenericPlugin
