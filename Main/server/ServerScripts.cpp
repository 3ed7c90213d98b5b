#include "Main/server/ServerScripts.h"
#include "bus/CommRecords.h"
#include "Main/connections/ConnectionRecords.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"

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
        result.clear();
    }
    return result;
}

XmlElement Main::ParseReply(const QString& text) { return XmlElement(text); }

bool Main::IsWholeReply(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u"<?")) {
        const qsizetype end = text.indexOf(u"?>");
        if (end < 0) return false;
        text = text.sliced(end + 2).trimmed();
    }
    if (text.size() < 3 || text.front() != u'<') return false;
    qsizetype nameEnd = 1;
    while (nameEnd < text.size() && !text[nameEnd].isSpace() && text[nameEnd] != u'>' && text[nameEnd] != u'/')
        ++nameEnd;
    const QStringView name = text.sliced(1, nameEnd - 1);
    if (name.isEmpty() || name.front() == u'!' || name.front() == u'/') return false;
    const qsizetype firstClose = text.indexOf(u'>');
    if (firstClose == text.size() - 1 && text[firstClose - 1] == u'/') return true;
    if (!text.endsWith(u'>')) return false;
    const qsizetype lastOpen = text.lastIndexOf(u"</");
    return lastOpen > firstClose && text.sliced(lastOpen + 2, text.size() - lastOpen - 3).trimmed() == name;
}

int Main::ReplyInt(const QString& text) { return Main::StoredInt(text); }
