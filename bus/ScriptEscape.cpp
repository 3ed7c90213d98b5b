#include "bus/ScriptEscape.h"

QString Bus::EscapeScriptString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'\\' || c == u'"' || c == u'\'' || c == u'<') out += u'\\';
        out += c;
    }
    return out;
}
