#include "xcontrols/web/OwnerCall.h"
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"

std::optional<QString> CallOwner(BusSendFn send, BusHandle owner, BusHandle sender, const QString& function,
                                 const QStringList& params)
{
    XmlElement call;  // "root"
    call.Set(QStringLiteral("function"), function);
    for (const QString& param : params) call.Child(QStringLiteral("data")).Add(QStringLiteral("param"), param);
    PluginDataStruct in;
    in.Prepare(QStringLiteral("ExecuteCommand"));
    in.SetText(call.ToString());
    PluginDataStruct out;
    out.Prepare(QString());
    DataStruct d = MakeCommand(u"ExecuteCommand");
    d.handle = sender;
    d.payload = &in;
    const int answered = send ? send(owner, &d, &out) : 0;
    const QString text = out.GetText();
    in.FreeBuffers();
    out.FreeBuffers();
    if (!answered) return std::nullopt;
    return text;
}
