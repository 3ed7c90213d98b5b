#include "Main/dialogs/DialogRequest.h"
#include "Main/ErrorBox.h"
#include "bus/BusGlue.h"
#include "bus/CommRecords.h"

bool Main::SuccessOneOrData(int status) { return status == 1 || status == -4; }
bool Main::SuccessNonZero(int status) { return status != 0; }
bool Main::SuccessOne(int status) { return status == 1; }

Main::DialogRequest::DialogRequest(BusHandle to, QString what, QString failureKey, SuccessRule rule)
    : session(to), command(std::move(what)), errorKey(std::move(failureKey)), success(std::move(rule))
{}

Main::DialogReply Main::DialogRequest::Run(QWidget* parent) const
{
    DialogReply reply;
    QString payload = text;
    DataStruct in = MakeCommand(command);
    in.value = value;
    in.value2 = value2;
    in.context = context;
    in.payload = &payload;
    DataStruct out = in;
    const int handled = session ? Bus::Send(session, &in, &out) : 0;
    reply.status = handled ? out.value : 0;
    reply.value2 = handled ? out.value2 : 0;
    reply.text = payload;
    reply.ok = handled && (success ? success(reply.status) : SuccessOneOrData(reply.status));
    if (!reply.ok && !errorKey.isEmpty()) Main::ShowErrorBox(parent, errorKey, reply.text);
    return reply;
}

Main::DialogReply Main::RunScript(BusHandle session, const QString& script)
{
    DialogReply reply;
    if (!session) return reply;
    ScriptParams params;
    params.script = &script;
    params.reply = &reply.text;
    DataStruct in = MakeCommand(u"ExecuteScript");
    in.value = int(sizeof(ScriptParams));
    in.payload = &params;
    DataStruct out = in;
    out.value2 = 0;
    if (!Bus::Send(session, &in, &out)) return reply;
    reply.status = out.value;
    reply.value2 = out.value2;
    reply.ok = out.value2 == CommStatus::Success;
    return reply;
}

IdNameList Main::FrameList(BusHandle frame, const char16_t* command)
{
    IdNameList list;
    if (!frame) return list;
    DataStruct in = MakeCommand(command);
    in.payload = &list;
    if (!Bus::Send(frame, &in, nullptr)) list.clear();
    return list;
}
