#include "testserver/ServerUserRecords.h"
#include "testserver/ServerLocks.h"
#include <optional>

namespace TestServer {
namespace {

const QString kRecordType = QStringLiteral("person");

int IdOf(const LoggedRequest& r)
{
    const QStringList ids = r.request.Values(QStringLiteral("id"));
    return ids.isEmpty() ? 0 : ids.last().toInt();
}

XmlElement* FindIn(ServerStore& s, const QString& list, int id)
{
    for (XmlElement& e : s.Root().Child(list).children)
        if (e.ChildText(QStringLiteral("id")).toInt() == id) return &e;
    return nullptr;
}

// The content template text of the record type; nullopt when the store has none.
std::optional<QString> RecordTemplate(ServerStore& s, const QString& type)
{
    for (const XmlElement& t : s.Root().Child(QStringLiteral("types")).children) {
        if (t.ChildText(QStringLiteral("id")) != type) continue;
        const XmlElement* form = FindIn(s, QStringLiteral("templates"), t.ChildText(QStringLiteral("_ctpl")).toInt());
        if (form) return form->ChildText(QStringLiteral("text"));
    }
    return std::nullopt;
}

// The template with the record's values: "_name" is the document's name,
// the other codes its fields; a password is never handed out. The form
// names the document as every document's form does ("_name").
QString FilledTemplate(const QString& form, const XmlElement& document)
{
    XmlElement filled(form);
    const XmlElement* fields = document.Find(QStringLiteral("fields"));
    for (XmlElement& control : filled.children) {
        const QString code = control.ChildText(QStringLiteral("code"));
        if (code.isEmpty() || code == QLatin1String("password")) continue;
        const QString value = code == QLatin1String("_name") ? document.ChildText(QStringLiteral("name"))
                              : fields                       ? fields->ChildText(code)
                                                             : QString();
        control.Set(QStringLiteral("value"), value);
    }
    filled.Set(QStringLiteral("_name"), document.ChildText(QStringLiteral("name")));
    return filled.ToString();
}

}  // namespace

void AddUserRecordActions(std::map<QString, FakeServer::ActionHandler>& actions)
{
    FakeServer::ActionHandler withLock = actions[QStringLiteral("readContentTemplateExt")];
    actions[QStringLiteral("readContentTemplateExt")] = [withLock](const LoggedRequest& r, ServerStore& s) {
        XmlElement* document = FindIn(s, QStringLiteral("documents"), IdOf(r));
        if (!document || document->ChildText(QStringLiteral("type")) != kRecordType) return withLock(r, s);
        const std::optional<QString> form = RecordTemplate(s, kRecordType);
        if (!form) return ReplyPlan::Status(-2, QStringLiteral("the record type has no form"));
        if (auto refused = TakeRefusal(s, *document, r, QStringLiteral("the record is being edited")))
            return ReplyPlan::Status(-2, *refused);
        const int lock = TakeLock(s, *document, r);
        ReplyPlan p = ReplyPlan::Data(FilledTemplate(*form, *document).toUtf8());
        p.head.push_back({QStringLiteral("blockId"), QString::number(lock)});
        return p;
    };

    FakeServer::ActionHandler parsed = actions[QStringLiteral("readContentTemplateParsed")];
    actions[QStringLiteral("readContentTemplateParsed")] = [parsed](const LoggedRequest& r, ServerStore& s) {
        const XmlElement* folder = FindIn(s, QStringLiteral("folders"), r.Value(QStringLiteral("id")).toInt());
        if (!folder || folder->ChildText(QStringLiteral("recordtype")) != kRecordType) return parsed(r, s);
        const std::optional<QString> form = RecordTemplate(s, kRecordType);
        return form ? ReplyPlan::Data(form->toUtf8())
                    : ReplyPlan::Status(-2, QStringLiteral("the record type has no form"));
    };
}

}  // namespace TestServer
