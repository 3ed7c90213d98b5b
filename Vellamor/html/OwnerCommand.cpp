/*
 * Sends a function call as XML text over the bus and reads the answer right afterwards, so the
 * owner must fill it in before Bus::Send returns.
 */
#include "Vellamor/html/OwnerCommand.h"
#include "bus/BusGlue.h"
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"

QString OwnerCommand::Execute(BusHandle owner, BusHandle sender, const QString& function, const QStringList& args)
{
    XmlElement call;  // "root"
    call.Set(QStringLiteral("function"), function);
    for (const QString& arg : args) call.Child(QStringLiteral("data")).Add(QStringLiteral("param"), arg);

    PluginDataStruct in;
    in.Prepare(QStringLiteral("ExecuteCommand"));
    in.SetText(call.ToString());
    PluginDataStruct out;
    out.Prepare(QString());
    DataStruct d = MakeCommand(u"ExecuteCommand");
    d.handle = sender;
    d.payload = &in;
    Bus::Send(owner, &d, &out);
    // Fetched before the buffers are freed; both records are released here, on the sender's side.
    const QString text = out.GetText();
    in.FreeBuffers();
    out.FreeBuffers();
    return text;
}
