#include "bus/ScriptEscape.h"

QString Bus::EscapeScriptString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // Line breaks as escapes: the script stays one line per statement,
        // and the server reads them back as the same characters.
        if (c == u'\n') {
            out += QLatin1String("\\n");
            continue;
        }
        if (c == u'\r') {
            out += QLatin1String("\\r");
            continue;
        }
        if (c == u'\\' || c == u'"' || c == u'\'' || c == u'<') out += u'\\';
        out += c;
    }
    return out;
}
