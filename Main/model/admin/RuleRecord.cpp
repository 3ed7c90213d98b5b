#include "Main/model/admin/RuleRecord.h"
#include "Main/model/admin/AdminRecords.h"
#include "Main/model/RecordValues.h"
#include "xml/XmlElement.h"

namespace {
std::int32_t NumberOf(const XmlElement& e, const char* name) { return Main::DecimalValue(e.ChildText(name)); }
}  // namespace

Main::RuleRecord Main::RuleFromRow(const XmlElement& e)
{
    RuleRecord r;
    r.id = NumberOf(e, "_id");
    r.documentId = NumberOf(e, "_document_id");
    r.userId = NumberOf(e, "_user_id");
    r.deleted = NumberOf(e, "_deleted");
    r.active = NumberOf(e, "_active");
    r.order = NumberOf(e, "_order");
    r.name = e.ChildText("_name");
    r.scope = e.ChildText("_scope");
    r.eventName = e.ChildText("_event_name");
    r.metadata = e.ChildText("_metadata");
    r.script = e.ChildText("_script");
    return r;
}

Main::RuleList Main::ReadRuleList(const QString& replyText)
{
    RuleList rules;
    const XmlElement root(replyText);
    for (const XmlElement& e : root.children) {
        RuleRecord r = RuleFromRow(e);
        r.deleted = 0;  // the server lists the rules it keeps
        rules.push_back(std::move(r));
    }
    return rules;
}

XmlElement Main::RuleRow(const RuleRecord& r)
{
    XmlElement row;
    row.SetName(QStringLiteral("row"));
    if (r.id != 0) row.AddInt(QStringLiteral("_id"), r.id);
    row.AddInt(QStringLiteral("_document_id"), r.documentId);
    if (r.userId != 0) row.AddInt(QStringLiteral("_user_id"), r.userId);
    row.AddInt(QStringLiteral("_active"), r.active);
    row.AddInt(QStringLiteral("_order"), r.order);
    if (r.deleted != 0) row.AddInt(QStringLiteral("_deleted"), r.deleted);
    row.Add(QStringLiteral("_name"), r.name);
    row.Add(QStringLiteral("_scope"), r.scope);
    row.Add(QStringLiteral("_event_name"), r.eventName);
    row.Add(QStringLiteral("_metadata"), r.metadata);
    row.Add(QStringLiteral("_script"), r.script);
    return row;
}

QString Main::WriteRuleList(const RuleList& rules)
{
    XmlElement root;
    for (const RuleRecord& r : rules)
        if (r.modified) root.AddChild(RuleRow(r));
    return root.ToString();
}

bool Main::AnyModified(const RuleList& rules)
{
    for (const RuleRecord& r : rules)
        if (r.modified) return true;
    return false;
}

namespace {
const Main::RuleRecord* RuleById(const Main::RuleList& rules, std::int32_t id)
{
    for (const Main::RuleRecord& r : rules)
        if (r.id == id) return &r;
    return nullptr;
}

// A rule's field as the conflict box names it.
QString RuleField(const Main::RuleRecord& rule, const QString& field)
{
    return rule.name + QStringLiteral(": ") + field;
}
}  // namespace

Main::RuleChangesOverCopy Main::PutRuleChangesOverCopy(const RuleList& read, const RuleList& mine,
                                                       const RuleList& stored)
{
    RuleChangesOverCopy out;
    for (const RuleRecord& rule : mine) {
        if (!rule.modified) continue;
        const RuleRecord* before = rule.id != 0 ? RuleById(read, rule.id) : nullptr;
        if (!before) {
            out.rules.push_back(rule);
            continue;
        }
        const XmlElement base = RuleRow(*before);
        const RuleRecord* now = RuleById(stored, rule.id);
        if (rule.deleted) {
            if (!now) continue;  // gone already
            for (FieldDifference d : DifferingFields(base, RuleRow(*now))) {
                d.label = RuleField(*before, d.field);
                d.typed = QString();
                out.conflicts.append(d);
            }
            out.rules.push_back(rule);
            continue;
        }
        const XmlElement changed = ChangedFields(base, RuleRow(rule));
        if (!now) {
            for (const XmlElement& field : changed.children)
                out.conflicts.append(
                    {field.name, RuleField(*before, field.name), QString(), FieldValue(changed, field.name)});
            RuleRecord anew = rule;
            anew.id = 0;
            out.rules.push_back(anew);
            continue;
        }
        ChangesOverCopy over = PutChangesOverCopy(base, RuleRow(*now), changed);
        for (FieldDifference& d : over.conflicts) {
            d.label = RuleField(*before, d.field);
            out.conflicts.append(d);
        }
        RuleRecord merged = RuleFromRow(over.record);
        merged.modified = 1;
        out.rules.push_back(merged);
    }
    return out;
}

Main::RuleChoices Main::RuleEvents()
{
    return {{QString(), QStringLiteral("rules_events_all")},
            {QStringLiteral("createDocument"), QStringLiteral("rules_events_create")},
            {QStringLiteral("publishDocument"), QStringLiteral("rules_events_publish")},
            {QStringLiteral("writeDocument"), QStringLiteral("rules_events_change")},
            {QStringLiteral("deleteDocument"), QStringLiteral("rules_events_delete")}};
}

Main::RuleChoices Main::RuleObjects(int serverVersion)
{
    const bool old = serverVersion < 105;
    RuleChoices c = {{QString(), QStringLiteral("rules_objects_all")},
                     {QStringLiteral("self"), QStringLiteral("rules_objects_self")},
                     {QStringLiteral("childDocument"), QStringLiteral("rules_objects_documents")}};
    if (old) c.push_back({QStringLiteral("childFolder"), QStringLiteral("rules_objects_folders")});
    c.push_back({QStringLiteral("grandChildDocument"), QStringLiteral("rules_objects_subdocuments")});
    if (old) c.push_back({QStringLiteral("grandChildFolder"), QStringLiteral("rules_objects_subfolders")});
    return c;
}

int Main::ChoiceIndex(const RuleChoices& choices, const QString& key)
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].key == key) return int(i);
    return 0;
}

QString Main::ScriptForEditing(const QString& script)
{
    QString s = script;
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    return s;
}

QString Main::ScriptWithLf(const QString& script)
{
    QString s = script;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QString Main::ScriptWithCrLf(const QString& text)
{
    QString s = text;
    s.remove(u'\r');
    s.replace(u'\n', QStringLiteral("\r\n"));
    return s;
}
