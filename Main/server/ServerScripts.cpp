#include "Main/server/ServerScripts.h"
#include "bus/CommRecords.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include <utility>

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

namespace {
// A session command with a text, and its reply record as nobody's answer leaves it.
std::pair<DataStruct, DataStruct> RequestWithText(const char16_t* name, int value, int value2, QString& text,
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
    return {in, reply};
}
}  // namespace

DataStruct Main::SessionRequest(BusHandle session, const char16_t* name, int value, int value2, QString& text,
                                int context)
{
    auto [in, reply] = RequestWithText(name, value, value2, text, context);
    Bus::Send(session, &in, &reply);
    return reply;
}

DataStruct Main::SessionRequestUnderLogin(BusHandle session, int logins, const char16_t* name, int value, int value2,
                                          QString& text, int context)
{
    auto [in, reply] = RequestWithText(name, value, value2, text, context);
    LoginBoundRequest bound;
    bound.request = &in;
    bound.reply = &reply;
    bound.logins = logins;
    DataStruct wrap = MakeCommand(u"RunUnderLogin");
    wrap.value = int(sizeof(LoginBoundRequest));
    wrap.payload = &bound;
    DataStruct ran = MakeCommand(u"RunUnderLogin");
    ran.value = 0;
    if (Bus::Send(session, &wrap, &ran) != 1 || ran.value != 1) Bus::Send(session, &in, &reply);
    return reply;
}
