#pragma once
// The plug-in side of the exports in PluginApi.h, linked into each plug-in
// library (static, hidden): the values Main hands over with SetMasterPointer,
// command names as Main writes them, and the one way a plug-in calls back.
// Each library that links it keeps its own values. No bus, threads or files:
// everything runs on the GUI thread that calls the plug-in.
#include "bus/PluginApi.h"
#include "xml/XmlElement.h"
#include <QString>
#include <string_view>

namespace PluginSide {

// What the last SetMasterPointer gave; null and 0 before the first.
struct MasterValues {
    ExecuteMasterCommandFn master = nullptr;
    int hostId = 0;
    int pluginNumber = 0;
};
const MasterValues& Master();

// Keeps the three values (a later call replaces all three). Answers 1 when a
// master function was given, else 0: Main does not read it.
int SetMasterPointer(ExecuteMasterCommandFn master, int hostId, int pluginNumber);

// The record's command is name, compared case-sensitively over at most 64
// units; a command filling all 64 units without a terminator still matches
// a name of those 64 units.
bool CommandIs(const PluginDataStruct& record, std::u16string_view name);

// The stored master function with the stored host id and number; nothing is
// sent and 0 answered while none is stored.
int CallMaster(PluginDataStruct* in, PluginDataStruct* out);

// One command to Main: fresh request and answer records, the name, the text,
// CallMaster, the answer's text read, both records' buffers freed. Empty when
// Main left the answer empty or nothing was sent.
QString MasterCommand(const QString& command, const QString& text);

// A request's text as an element; a text that holds no XML gives an empty
// element (no name, text or children), so lookups find nothing.
XmlElement RequestElement(const PluginDataStruct& in);

// The integer at the start of a text: blanks, a sign, decimal digits;
// anything else ends it, none gives 0, beyond the int range saturates.
int LeadingInt(const QString& text);

// Puts text into the answer record (nothing for a null record).
void Answer(PluginDataStruct* out, const QString& text);

}  // namespace PluginSide
