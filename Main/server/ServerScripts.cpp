#include "Main/server/ServerScripts.h"
#include "bus/CommRecords.h"
#include "Main/connections/ConnectionRecords.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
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

QString Main::ExecuteServerScript(const ServerSession& session, const QString& script)
{
    return TryServerScript(session, script).value_or(QString());
}

std::optional<QString> Main::TryServerScript(const ServerSession& session, const QString& script)
{
    QString result;
    ScriptParams params;
    params.script = &script;
    params.reply = &result;
    DataStruct in = MakeCommand(u"ExecuteScript");
    in.value = int(sizeof(ScriptParams));
    in.payload = &params;
    DataStruct out = MakeCommand(u"ExecuteScript");
    Bus::Send(session.handle, &in, &out);
    if (out.value2 != CommStatus::Success) {
        Main::ShowErrorBox(session.parent, QStringLiteral("error_execute_script"), result);
        return std::nullopt;
    }
    return result;
}

XmlElement Main::ParseReply(const QString& text) { return XmlElement(text); }

bool Main::IsWholeReply(QStringView text) { return Bus::IsWholeElement(text); }

int Main::ReplyInt(const QString& text) { return Main::StoredInt(text); }
