#include "bus/PluginSide.h"
#include <climits>

namespace {
// One set per library that links this: Main tells each library separately.
PluginSide::MasterValues g_master;
}  // namespace

const PluginSide::MasterValues& PluginSide::Master() { return g_master; }

int PluginSide::SetMasterPointer(ExecuteMasterCommandFn master, int hostId, int pluginNumber)
{
    g_master.master = master;
    g_master.hostId = hostId;
    g_master.pluginNumber = pluginNumber;
    return master ? 1 : 0;
}

bool PluginSide::CommandIs(const PluginDataStruct& record, std::u16string_view name)
{
    // Compared as a bounded wide-string compare: stops at the first
    // difference, at a terminator on both sides, or after 64 units.
    constexpr size_t kUnits = sizeof(record.command) / sizeof(record.command[0]);
    for (size_t i = 0; i < kUnits; ++i) {
        const char16_t wanted = i < name.size() ? name[i] : u'\0';
        if (record.command[i] != wanted) return false;
        if (wanted == u'\0') return true;
    }
    return true;
}

int PluginSide::CallMaster(PluginDataStruct* in, PluginDataStruct* out)
{
    if (!g_master.master) return 0;
    return g_master.master(g_master.hostId, g_master.pluginNumber, in, out);
}

QString PluginSide::MasterCommand(const QString& command, const QString& text)
{
    PluginDataStruct request;
    PluginDataStruct answer;
    request.Prepare(command);  // all fields empty, then the name (at most 64 units)
    answer.Prepare(QString());
    request.SetText(text);
    CallMaster(&request, &answer);  // whether Main knew the host shows only in the text
    const QString result = answer.GetText();
    answer.FreeBuffers();
    request.FreeBuffers();
    return result;
}

XmlElement PluginSide::RequestElement(const PluginDataStruct& in)
{
    XmlElement parsed(in.GetText());
    if (parsed.name.isEmpty()) {
        XmlElement empty;
        empty.name.clear();
        return empty;
    }
    return parsed;
}

int PluginSide::LeadingInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' || text[i] == u'\v' ||
                     text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;  // saturated; more digits change nothing
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

void PluginSide::Answer(PluginDataStruct* out, const QString& text)
{
    if (out) out->SetText(text);
}
