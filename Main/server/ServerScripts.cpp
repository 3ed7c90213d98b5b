#include "Main/server/ServerScripts.h"
#include "bus/CommRecords.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/model/server/ReadRetry.h"
#include <utility>

QString Main::ExecuteServerScript(const ServerSession& session, const QString& script)
{
    return TryServerScript(session, script).value_or(QString());
}

namespace {
// Runs script once in the session: the server's status (0 when nobody
// answered), its reply or its words in reply.
int RunScriptOnce(BusHandle session, const QString& script, QString& reply)
{
    reply.clear();
    ScriptParams params;
    params.script = &script;
    params.reply = &reply;
    DataStruct in = MakeCommand(u"ExecuteScript");
    in.value = int(sizeof(ScriptParams));
    in.payload = &params;
    DataStruct out = MakeCommand(u"ExecuteScript");
    out.value2 = CommStatus::NoStatus;
    Bus::Send(session, &in, &out);
    return out.value2;
}
}  // namespace

std::optional<QString> Main::TryServerScript(const ServerSession& session, const QString& script)
{
    QString result;
    if (RunScriptOnce(session.handle, script, result) != CommStatus::Success) {
        Main::ShowErrorBox(session.parent, QStringLiteral("error_execute_script"), result);
        return std::nullopt;
    }
    return result;
}

std::optional<QString> Main::ReadServerScript(BusHandle session, const QString& script, QString& why)
{
    QString reply;
    const int status = Main::ReadRetryingExpiredKey(
        [session, &script](QString& text) { return RunScriptOnce(session, script, text); }, reply);
    if (status == CommStatus::Success && Main::IsWholeReply(reply)) {
        why.clear();
        return reply;
    }
    why = reply;
    return std::nullopt;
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
