#include "Main/server/ServerScripts.h"
#include "bus/CommRecords.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"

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

DataStruct Main::SessionRequest(BusHandle session, const char16_t* name, int value, int value2, QString& text,
                                int context)
{
    DataStruct in = MakeCommand(name);
    in.value = value;
    in.value2 = value2;
    in.context = context;
    in.payload = &text;
    DataStruct reply = in;
    reply.value = 0;
    reply.value2 = 0;
    Bus::Send(session, &in, &reply);
    return reply;
}
