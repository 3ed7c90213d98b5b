#include "Main/model/ScriptReplies.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "bus/WholeReply.h"

QString FieldListScript(const QString& opening, const QStringList& fields, const QString& extraRow,
                        FieldQuoting quoting)
{
    QString script = opening;
    for (const QString& field : fields) {
        const QString value = quoting == FieldQuoting::Quoted
                                  ? QStringLiteral("'") + Main::EscapeScriptString(field) + QStringLiteral("'")
                                  : field;
        script +=
            u'<' + field + QStringLiteral("><foreach[x].") + value + QStringLiteral(".xmlescape></") + field + u'>';
    }
    return script + extraRow + QStringLiteral("</row></foreach></root>");
}

XmlElement Main::ParseReply(const QString& text) { return XmlElement(text); }

bool Main::IsWholeReply(QStringView text) { return Bus::IsWholeElement(text); }

int Main::ReplyInt(const QString& text) { return Main::StoredInt(text); }
