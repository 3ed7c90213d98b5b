#include "testserver/ServerRulesLogs.h"
#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace TestServer {
namespace {

XmlElement& List(ServerStore& s, const char* name) { return s.Root().Child(QString::fromLatin1(name)); }

ReplyPlan Refuse(const QString& why) { return ReplyPlan::Status(-2, why); }

ReplyPlan ReadRules(const LoggedRequest& r, ServerStore& s)
{
    const QString document = r.Value(QStringLiteral("document_id"));
    XmlElement out;
    for (const XmlElement& rule : List(s, "rules").children) {
        if (!document.isEmpty() && rule.ChildText(QStringLiteral("_document_id")) != document) continue;
        XmlElement row = rule;
        row.SetName(QStringLiteral("row"));
        out.AddChild(row);
    }
    return ReplyPlan::Data(out.ToString().toUtf8());
}

ReplyPlan WriteRules(const LoggedRequest& r, ServerStore& s)
{
    const XmlElement request(QString::fromUtf8(r.request.payload));
    if (request.name != QLatin1String("root")) return Refuse(QStringLiteral("the rules are not XML"));
    XmlElement& rules = List(s, "rules");
    for (const XmlElement& row : request.children) {
        const QString id = row.ChildText(QStringLiteral("_id"));
        int at = -1;
        for (int i = 0; !id.isEmpty() && i < rules.children.size(); ++i)
            if (rules.children[i].ChildText(QStringLiteral("_id")) == id) at = i;
        if (!id.isEmpty() && at < 0) return Refuse(QStringLiteral("no such rule: %1").arg(id));
        if (row.ChildText(QStringLiteral("_deleted")) == QLatin1String("1")) {
            if (at >= 0) rules.RemoveChildAt(at);
            continue;
        }
        XmlElement stored = row;
        stored.SetName(QStringLiteral("rule"));
        if (at >= 0) {
            rules.children[at] = stored;
            continue;
        }
        XmlElement created;
        created.SetName(QStringLiteral("rule"));
        created.AddInt(QStringLiteral("_id"), s.NextId());
        for (const XmlElement& c : stored.children) created.AddChild(c);
        rules.AddChild(created);
    }
    ReplyPlan ok = ReplyPlan::Status(1);
    ok.head.push_back({QStringLiteral("validStatuses"), QString()});
    return ok;
}

ReplyPlan ReadLogs(const LoggedRequest& r, ServerStore& s)
{
    const XmlElement query(QString::fromUtf8(r.request.payload));
    if (query.name != QLatin1String("root")) return Refuse(QStringLiteral("the query is not XML"));
    auto number = [&](const char* name) -> std::optional<qint64> {
        const XmlElement* c = query.Find(QString::fromLatin1(name));
        if (!c) return std::nullopt;
        return c->text.toLongLong();
    };
    const auto from = number("fromTime"), to = number("toTime"), user = number("userId"),
               document = number("documentId");
    const XmlElement* event = query.Find(QStringLiteral("event"));
    XmlElement out;
    for (const XmlElement& e : List(s, "logs").children) {
        const qint64 time = e.ChildText(QStringLiteral("time")).toLongLong();
        if ((from && time < *from) || (to && time > *to)) continue;
        if (user && e.ChildText(QStringLiteral("userId")).toLongLong() != *user) continue;
        if (document && e.ChildText(QStringLiteral("documentId")).toLongLong() != *document) continue;
        if (event && e.ChildText(QStringLiteral("event")) != event->text) continue;
        XmlElement row;
        row.SetName(QStringLiteral("row"));
        for (const char* name : {"time", "userName", "event", "documentName", "fields"})
            row.Add(QString::fromLatin1(name), e.ChildText(QString::fromLatin1(name)));
        out.AddChild(row);
    }
    return ReplyPlan::Data(out.ToString().toUtf8());
}

}  // namespace

bool HasRight(ServerStore& s, const QString& login, int bit)
{
    for (const XmlElement& u : List(s, "users").children)
        if (u.name == QLatin1String("user") && !login.isEmpty() && u.ChildText(QStringLiteral("login")) == login)
            return (u.ChildText(QStringLiteral("rights")).toInt() & bit) != 0;
    return false;
}

void AddRuleAndLogActions(std::map<QString, FakeServer::ActionHandler>& actions, SessionLogin loginOf)
{
    auto guarded = [loginOf](int bit, ReplyPlan (*handler)(const LoggedRequest&, ServerStore&)) {
        return [loginOf, bit, handler](const LoggedRequest& r, ServerStore& s) {
            if (!HasRight(s, loginOf(r), bit)) return Refuse(QStringLiteral("Access denied."));
            return handler(r, s);
        };
    };
    actions[QStringLiteral("readRules")] = guarded(4, &ReadRules);
    actions[QStringLiteral("writeRules")] = guarded(4, &WriteRules);
    actions[QStringLiteral("readLogs")] = guarded(16, &ReadLogs);
}

void AddLogEntry(ServerStore& store, const LogEntry& entry)
{
    XmlElement e;
    e.SetName(QStringLiteral("entry"));
    e.Add(QStringLiteral("time"), QString::number(entry.time));
    e.AddInt(QStringLiteral("userId"), entry.userId);
    e.Add(QStringLiteral("userName"), entry.userName);
    e.Add(QStringLiteral("event"), entry.event);
    e.AddInt(QStringLiteral("documentId"), entry.documentId);
    e.Add(QStringLiteral("documentName"), entry.documentName);
    e.Add(QStringLiteral("fields"), entry.fields);
    List(store, "logs").AddChild(e);
}

namespace {

int UserIdOf(ServerStore& s, const QString& login)
{
    for (const XmlElement& u : List(s, "users").children)
        if (u.name == QLatin1String("user") && !login.isEmpty() && u.ChildText(QStringLiteral("login")) == login)
            return u.ChildText(QStringLiteral("id")).toInt();
    return 0;
}

QString ObjectName(ServerStore& s, int id)
{
    for (const char* list : {"documents", "folders"})
        for (const XmlElement& d : List(s, list).children)
            if (d.ChildText(QStringLiteral("id")).toInt() == id) return d.ChildText(QStringLiteral("name"));
    return QString();
}

QList<int> Ids(const QString& text)
{
    QList<int> ids;
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (auto it = number.globalMatch(text); it.hasNext();) ids << it.next().captured().toInt();
    return ids;
}

int LastId(const LoggedRequest& r)
{
    const QStringList ids = r.request.Values(QStringLiteral("id"));
    return ids.isEmpty() ? 0 : ids.last().toInt();
}

}  // namespace

AuditNote NoteAudit(ServerStore& s, const LoggedRequest& r)
{
    // Only the events the protocol names: a move, a status change and a
    // restore write the document, a copy creates one, and a publish starts.
    static const QMap<QString, QString> events = {
        {QStringLiteral("createDocument"), QStringLiteral("documentCreate")},
        {QStringLiteral("writeDocument"), QStringLiteral("documentWrite")},
        {QStringLiteral("deleteDocument"), QStringLiteral("documentDelete")},
        {QStringLiteral("deleteDocumentList"), QStringLiteral("documentDelete")},
        {QStringLiteral("undeleteDocument"), QStringLiteral("documentWrite")},
        {QStringLiteral("undeleteDocumentList"), QStringLiteral("documentWrite")},
        {QStringLiteral("moveDocument"), QStringLiteral("documentWrite")},
        {QStringLiteral("moveDocumentExt"), QStringLiteral("documentWrite")},
        {QStringLiteral("copyDocuments"), QStringLiteral("documentCreate")},
        {QStringLiteral("publishDocument"), QStringLiteral("documentPublishStart")},
        {QStringLiteral("publishDocumentList"), QStringLiteral("documentPublishStart")},
        {QStringLiteral("setDocumentStatus"), QStringLiteral("documentWrite")},
        {QStringLiteral("createUser"), QStringLiteral("userCreate")},
        {QStringLiteral("deleteUser"), QStringLiteral("userDelete")},
    };
    AuditNote note;
    const QString action = r.Value(QStringLiteral("action"));
    note.event = events.value(action);
    if (note.event.isEmpty()) return note;
    const QString payload = QString::fromUtf8(r.request.payload);
    const XmlElement record(payload);
    if (action.endsWith(QLatin1String("List")))
        note.ids = Ids(payload);
    else if (action == QLatin1String("moveDocument"))
        note.ids = {r.Value(QStringLiteral("from")).toInt()};
    else if (action == QLatin1String("moveDocumentExt"))
        note.ids = Ids(record.ChildText(QStringLiteral("from")));
    else if (action == QLatin1String("setDocumentStatus") || action == QLatin1String("undeleteDocument"))
        note.ids = {r.Value(QStringLiteral("id")).toInt()};
    else if (action != QLatin1String("createDocument") && action != QLatin1String("createUser") &&
             action != QLatin1String("copyDocuments"))
        note.ids = {LastId(r)};
    for (int id : note.ids) note.names << ObjectName(s, id);
    QStringList fields;
    if (action.endsWith(QLatin1String("User"))) {
        const XmlElement* login = record.Find(QStringLiteral("_login"));
        if (login) fields << login->text;
    } else if (action == QLatin1String("setDocumentStatus")) {
        fields << r.Value(QStringLiteral("status"));
    } else if (action == QLatin1String("createDocument") || action == QLatin1String("writeDocument")) {
        for (const XmlElement& c : record.children)
            if (c.name != QLatin1String("_id")) fields << c.name;
    }
    note.fields = fields.join(QLatin1Char(','));
    return note;
}

void WriteAudit(ServerStore& s, const LoggedRequest& r, AuditNote note, const ReplyPlan& answer)
{
    if (note.event.isEmpty() || answer.status != 1) return;
    QString made;
    for (const auto& [key, value] : answer.head)
        if (key == QLatin1String("id") || key == QLatin1String("ids")) made = value;
    if (note.ids.isEmpty())
        for (int id : Ids(made)) {
            note.ids << id;
            note.names << ObjectName(s, id);
        }
    if (note.ids.isEmpty()) note.ids << 0;
    for (int i = 0; i < note.ids.size(); ++i) {
        LogEntry e;
        e.time = QDateTime::currentSecsSinceEpoch();
        e.userId = UserIdOf(s, r.sessionLogin);
        e.userName = r.sessionLogin;
        e.event = note.event;
        e.documentId = note.ids[i];
        e.documentName = note.names.value(i);
        e.fields = note.fields;
        AddLogEntry(s, e);
    }
}

void AddGeneratedLogEntries(ServerStore& store, int n, std::int64_t firstTime)
{
    static const QStringList events = {QStringLiteral("documentRead"), QStringLiteral("documentWrite"),
                                       QStringLiteral("userLogin"), QStringLiteral("documentCreate")};
    for (int i = 0; i < n; ++i) {
        LogEntry e;
        e.time = firstTime + i;
        e.userId = 1 + i % 2;
        e.userName = e.userId == 1 ? QStringLiteral("admin") : QStringLiteral("editor");
        e.event = events[i % events.size()];
        e.documentId = 12 + i % 2;
        e.documentName = QStringLiteral("Document %1").arg(e.documentId);
        e.fields = QStringLiteral("entry %1").arg(i);
        AddLogEntry(store, e);
    }
}

}  // namespace TestServer
