#include "testserver/ServerActions.h"
#include "testserver/ServerLocks.h"
#include "testserver/ServerRights.h"
#include "testserver/ServerRulesLogs.h"
#include "testserver/script/XmlScriptStore.h"
#include "testserver/script/ScriptQuery.h"
#include "testserver/script/TemplateScript.h"
#include <QHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace TestServer {
namespace {

using Handler = FakeServer::ActionHandler;

// ---- reading the request and the store ----

int IntOf(const LoggedRequest& r, const char* key) { return r.Value(QString::fromLatin1(key)).toInt(); }
QString TextOf(const LoggedRequest& r, const char* key) { return r.Value(QString::fromLatin1(key)); }
QString PayloadOf(const LoggedRequest& r) { return QString::fromUtf8(r.request.payload); }

// The helpers append the id line after the command's own lines; the last
// "id" line is the one that names the object.
int IdOf(const LoggedRequest& r)
{
    const QStringList ids = r.request.Values(QStringLiteral("id"));
    return ids.isEmpty() ? 0 : ids.last().toInt();
}

XmlElement& List(ServerStore& s, const char* name) { return s.Root().Child(QString::fromLatin1(name)); }

XmlElement* FindById(XmlElement& list, int id)
{
    for (XmlElement& e : list.children)
        if (e.ChildText("id").toInt() == id) return &e;
    return nullptr;
}

int IndexById(const XmlElement& list, int id)
{
    for (int i = 0; i < list.children.size(); ++i)
        if (list.children[i].ChildText("id").toInt() == id) return i;
    return -1;
}

// Documents and folders share the id space: a folder is a document too.
XmlElement* FindDocument(ServerStore& s, int id)
{
    if (XmlElement* d = FindById(List(s, "documents"), id)) return d;
    return FindById(List(s, "folders"), id);
}

// An id list as the client writes it: decimal ids separated by commas;
// nothing when the text is anything else (or names no id).
std::optional<QList<int>> StrictIdList(const QString& text)
{
    static const QRegularExpression id(QStringLiteral("^\\s*[1-9]\\d{0,9}\\s*$"));
    QList<int> ids;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        if (!id.match(piece).hasMatch()) return std::nullopt;
        ids << piece.trimmed().toInt();
    }
    if (ids.isEmpty()) return std::nullopt;
    return ids;
}

// A folder that can take objects: it exists and is not in the recycle bin.
bool IsLiveFolder(ServerStore& s, int id)
{
    const Script::XmlScriptStore objects(s.Root());
    if (!objects.Exists(id)) return false;
    const XmlElement* d = FindDocument(s, id);
    return !d || !d->Find(QStringLiteral("deleted"));
}

QList<int> IdList(const QString& text)
{
    QList<int> ids;
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    for (auto it = number.globalMatch(text); it.hasNext();) ids << it.next().captured().toInt();
    return ids;
}

// ---- replies ----

ReplyPlan Ok() { return ReplyPlan::Status(1); }
ReplyPlan Refuse(const QString& why) { return ReplyPlan::Status(-2, why); }
ReplyPlan Xml(const QString& text) { return ReplyPlan::Data(text.toUtf8()); }
ReplyPlan With(ReplyPlan p, const QString& key, const QString& value)
{
    p.head.push_back({key, value});
    return p;
}
ReplyPlan NoSuch(const char* what, int id)
{
    return Refuse(QStringLiteral("no such %1: %2").arg(QLatin1String(what)).arg(id));
}
ReplyPlan NotAnIdList(const QString& text)
{
    return Refuse(QStringLiteral("not a list of document ids: \"%1\"").arg(text.left(80)));
}

// ---- edit locks (ServerLocks.h) ----

std::optional<ReplyPlan> RefuseLocked(ServerStore& s, const LoggedRequest& r, const XmlElement* d)
{
    if (d && LockedByOther(*d, r)) return Refuse(LockerWords(s, *d));
    return std::nullopt;
}

QString ValidStatuses(ServerStore& s)
{
    QStringList ids;
    for (const XmlElement& st : s.Root().Child(QStringLiteral("settings")).Child(QStringLiteral("statuses")).children)
        ids << st.ChildText("id");
    return ids.join(QLatin1Char(','));
}

// The statuses a document may take: its own "validStatuses" field when it
// has one (a list can leave statuses out), else every status.
QString ValidStatusesOf(ServerStore& s, const XmlElement& d)
{
    const XmlElement* own = d.Find(QStringLiteral("validStatuses"));
    return own ? own->text : ValidStatuses(s);
}

// A list of rows <root><row>…</row>…</root> built from elements.
QString Rows(const XmlElement& list, const std::function<bool(const XmlElement&)>& keep = nullptr)
{
    XmlElement out;
    for (const XmlElement& e : list.children) {
        if (keep && !keep(e)) continue;
        XmlElement row = e;
        row.SetName(QStringLiteral("row"));
        row.RemoveChildren(QStringLiteral("password"));
        row.RemoveChildren(QStringLiteral("_password"));
        row.RemoveChildren(QStringLiteral("digest"));
        out.AddChild(row);
    }
    return out.ToString();
}

// Sets (or adds) each child of the record on the element.
void MergeFields(XmlElement& target, const XmlElement& record)
{
    for (const XmlElement& c : record.children) {
        if (c.name == QLatin1String("id")) continue;
        target.RemoveChildren(c.name);
        target.AddChild(c);
    }
}

// ---- documents ----

// ---- document records ----
//
// Documents and folders, flat ("documents", "folders") or nested settings
// objects, answer as records in the server's field names: the fields every
// object has, in this order, then the object's own fields (a flat
// document's "fields", a nested object's other fields).

const QStringList& RecordFields()
{
    static const QStringList fields = {
        QStringLiteral("_id"),        QStringLiteral("_name"),     QStringLiteral("_type"),
        QStringLiteral("_parent_id"), QStringLiteral("_code"),     QStringLiteral("_path"),
        QStringLiteral("_url"),       QStringLiteral("_file"),     QStringLiteral("_ctpl_id"),
        QStringLiteral("_dtpl_id"),   QStringLiteral("_codepage"), QStringLiteral("_publish_points"),
        QStringLiteral("_links"),     QStringLiteral("_plugin"),   QStringLiteral("plugins")};
    return fields;
}

// Fields that hold elements: link records, plug-in roles.
bool IsStructuredField(const QString& name)
{
    return name == QLatin1String("_links") || name == QLatin1String("_plugin") || name == QLatin1String("plugins");
}

// A flat record keeps these under their plain names.
QString FlatName(const QString& field)
{
    static const QStringList aliased = {QStringLiteral("_name"), QStringLiteral("_code"), QStringLiteral("_type"),
                                        QStringLiteral("_status"), QStringLiteral("_sort")};
    return aliased.contains(field) ? field.mid(1) : field;
}

// A structured field as an element of that name: its child elements, or an
// element written as its text (an escaped "<_links>…</_links>").
XmlElement StructuredField(const QString& name, const XmlElement* stored)
{
    XmlElement out;
    out.SetName(name);
    if (!stored) return out;
    if (!stored->children.empty()) {
        out.children = stored->children;
        return out;
    }
    const XmlElement parsed(stored->text);
    if (parsed.name == name) return parsed;
    if (!parsed.name.isEmpty()) {
        out.AddChild(parsed);
        return out;
    }
    out.text = stored->text;
    return out;
}

// What the server keeps on an object for itself: never answered, never
// taken from a record.
bool IsBookkeeping(const QString& name)
{
    static const QStringList names = {QStringLiteral("blockId"), QStringLiteral("blockKey"),
                                      QStringLiteral("blockLogin"), QStringLiteral("deleted")};
    return names.contains(name);
}

ReplyPlan ReadDocument(const LoggedRequest& r, ServerStore& s)
{
    const int id = IdOf(r);
    const Script::XmlScriptStore objects(s.Root());
    if (id <= 0 || !objects.Exists(id)) return NoSuch("document", id);
    XmlElement record;
    record.SetName(QStringLiteral("root"));
    for (const QString& field : RecordFields()) {
        if (IsStructuredField(field)) {
            const XmlElement* stored = objects.FieldElement(id, field);
            if (!stored && field == QLatin1String("_plugin"))
                stored = objects.FieldElement(id, QStringLiteral("plugin"));
            record.AddChild(StructuredField(field, stored));
            continue;
        }
        QString value = objects.Field(id, field).value_or(QString());
        if (field == QLatin1String("_type") && !value.isEmpty() && !value.front().isDigit()) {
            // Flat seeds name the type by its code.
            if (const auto type = objects.FindByPath(QStringLiteral("settings.types.") + value))
                value = QString::number(*type);
        }
        record.Add(field, value);
    }
    // Then the object's own fields and the other "_"-named ones it holds: a
    // flat object's own fields are its "fields"; what the store keeps beside
    // them (parent, name, status, sort, locks, marks) is its own business and
    // never part of the record.
    const XmlElement* element = objects.ObjectElement(id);
    const bool flat = objects.IsFlat(id);
    if (flat) {
        if (const XmlElement* own = element->Find(QStringLiteral("fields"))) {
            for (const XmlElement& f : own->children) record.AddChild(f);
        }
    }
    for (const XmlElement& f : element->children) {
        if (record.Find(f.name) || IsBookkeeping(f.name)) continue;
        if (flat ? !f.name.startsWith(u'_')
                 : (f.name == QLatin1String("folder") || f.name == QLatin1String("document")))
            continue;
        record.AddChild(f);
    }
    // In the recycle bin: the record says so.
    if (const XmlElement* d = FindDocument(s, id); d && d->ChildText("deleted") == u"1")
        record.Add(QStringLiteral("_deleted"), QStringLiteral("1"));
    // Someone else edits it: the record all the same, marked as such.
    if (const XmlElement* d = FindDocument(s, id); d && LockedByOther(*d, r)) {
        ReplyPlan p = ReplyPlan::Data(record.ToString().toUtf8(), -4);
        p.statusVerbose = LockerWords(s, *d);
        return p;
    }
    return Xml(record.ToString());
}

// Puts a record's fields on a stored object: the server's "_" fields by
// name (a flat object keeps "_name", "_code", "_type", "_status", "_sort"
// under their plain names, "_parent_id" as its parent), the object's own
// fields among its "fields" (flat) or beside the rest (nested). A plain name
// in a record is always one of the object's own fields: it never overrides
// what the store keeps under that name. "_id" and "_path" are the server's
// and are not taken.
void StoreRecord(XmlElement& object, bool flat, const XmlElement& record)
{
    for (const XmlElement& c : record.children) {
        if (c.name == QLatin1String("_id") || c.name == QLatin1String("_path") || IsBookkeeping(c.name)) continue;
        if (c.name == QLatin1String("_parent_id")) {
            if (flat) object.Set(QStringLiteral("parent"), c.text);
            continue;  // a nested object's parent is where it stands
        }
        XmlElement field = c;
        if (!flat || c.name.startsWith(u'_') || c.name == QLatin1String("plugins")) {
            if (flat) field.SetName(FlatName(c.name));
            object.RemoveChildren(field.name);
            object.AddChild(field);
        } else {
            XmlElement& fields = object.Child(QStringLiteral("fields"));
            fields.RemoveChildren(c.name);
            fields.AddChild(c);
        }
    }
}

// The record of a create or write request; a refusal when it is no record.
std::optional<ReplyPlan> RefuseRecord(const XmlElement& record)
{
    if (record.name.isEmpty()) return Refuse(QStringLiteral("the document record is not XML"));
    if (record.name != QLatin1String("root"))
        return Refuse(QStringLiteral("the document record is <%1>, not <root>").arg(record.name));
    if (record.Find(QStringLiteral("__ext__")))
        return Refuse(QStringLiteral("the record holds __ext__, the server's own data"));
    return std::nullopt;
}

ReplyPlan CreateDocument(const LoggedRequest& r, ServerStore& s)
{
    const XmlElement record(PayloadOf(r));
    if (auto refused = RefuseRecord(record)) return *refused;
    const int parent = record.ChildText("_parent_id").toInt();
    const Script::XmlScriptStore objects(s.Root());
    if (!IsLiveFolder(s, parent)) return NoSuch("folder", parent);
    if (auto refused = RefuseUnlessMayCreateIn(s, r, parent)) return *refused;
    const int id = s.NextId();
    if (parent != 0 && !objects.IsFlat(parent)) {
        // Into a nested settings folder, as one of its objects; type 0 (a
        // links record) is a folder there too.
        XmlElement doc;
        doc.SetName(record.ChildText("_type") == QLatin1String("0") ? QStringLiteral("folder")
                                                                    : QStringLiteral("document"));
        doc.AddInt(QStringLiteral("_id"), id);
        StoreRecord(doc, false, record);
        objects.ObjectElement(parent)->AddChild(doc);
    } else {
        XmlElement doc;
        doc.SetName(QStringLiteral("document"));
        doc.AddInt(QStringLiteral("id"), id);
        doc.AddInt(QStringLiteral("parent"), parent);
        StoreRecord(doc, true, record);
        // Type 0 is a folder: it joins the folder tree, not a document list.
        if (record.ChildText("_type") == QLatin1String("0")) {
            List(s, "folders").AddChild(doc);
        } else {
            // A new document starts in the first status there is.
            const QString first = ValidStatuses(s).section(QLatin1Char(','), 0, 0);
            if (!doc.Find(QStringLiteral("status")))
                doc.Add(QStringLiteral("status"), first.isEmpty() ? QStringLiteral("1") : first);
            List(s, "documents").AddChild(doc);
        }
    }
    return With(With(Ok(), QStringLiteral("id"), QString::number(id)), QStringLiteral("validStatuses"),
                ValidStatuses(s));
}

ReplyPlan WriteDocument(const LoggedRequest& r, ServerStore& s)
{
    const int id = IdOf(r);
    const Script::XmlScriptStore objects(s.Root());
    if (id <= 0 || !objects.Exists(id)) return NoSuch("document", id);
    const XmlElement record(PayloadOf(r));
    if (auto refused = RefuseRecord(record)) return *refused;
    if (auto refused = RefuseLocked(s, r, FindDocument(s, id))) return *refused;
    if (auto refused = RefuseUnlessAllowed(s, r, id, FolderRight::WriteAll)) return *refused;
    if (const XmlElement* parent = record.Find(QStringLiteral("_parent_id")); parent && objects.IsFlat(id)) {
        const int to = parent->text.toInt();
        const int from = objects.Field(id, QStringLiteral("_parent_id")).value_or(QString()).toInt();
        if (to != from) {
            if (!IsLiveFolder(s, to) || to == id) return NoSuch("folder", to);
            if (auto refused = RefuseUnlessMayCreateIn(s, r, to)) return *refused;
        }
    }
    XmlElement& d = *objects.ObjectElement(id);
    StoreRecord(d, objects.IsFlat(id), record);
    if (TextOf(r, "unblock") == QLatin1String("yes")) ClearLock(d);
    return With(Ok(), QStringLiteral("validStatuses"), ValidStatuses(s));
}

// The user may delete an object unless its "access" leaves out the delete
// flag.
constexpr int kDeleteRight = 8192;
bool MayDelete(const XmlElement& e)
{
    const XmlElement* access = e.Find(QStringLiteral("access"));
    return !access || (access->text.toInt() & kDeleteRight) != 0;
}

// Why id cannot be deleted; nothing when it can.
std::optional<QString> DeleteRefusal(ServerStore& s, const LoggedRequest& r, int id)
{
    const XmlElement* d = FindDocument(s, id);
    if (!d) return QStringLiteral("no such document: %1").arg(id);
    if (!MayDelete(*d)) return QStringLiteral("may not delete document: %1").arg(id);
    if (LockedByOther(*d, r)) return LockerWords(s, *d);
    if (auto refused = RefuseUnlessAllowed(s, r, id, FolderRight::DeleteAll)) return refused->statusVerbose;
    return std::nullopt;
}

// Into the recycle bin (a "deleted" mark) or away for good; a folder goes
// with every folder and document below it.
bool DeleteDocumentById(ServerStore& s, int id, bool forGood)
{
    if (!FindDocument(s, id)) return false;
    QList<int> gone{id};
    const XmlElement& folders = List(s, "folders");
    for (int i = 0; i < gone.size(); ++i)
        for (const XmlElement& f : folders.children)
            if (f.ChildText("parent").toInt() == gone[i]) gone << f.ChildText("id").toInt();
    for (const char* listName : {"documents", "folders"}) {
        XmlElement& list = List(s, listName);
        for (int i = list.ChildCount() - 1; i >= 0; --i) {
            const bool below = gone.contains(list.children[i].ChildText("parent").toInt());
            if (!below && list.children[i].ChildText("id").toInt() != id) continue;
            if (forGood)
                list.RemoveChildAt(i);
            else
                list.children[i].Set(QStringLiteral("deleted"), QStringLiteral("1"));
        }
    }
    return true;
}

ReplyPlan DeleteDocument(const LoggedRequest& r, ServerStore& s)
{
    if (const auto refused = DeleteRefusal(s, r, IdOf(r))) return Refuse(*refused);
    if (TextOf(r, "htmlonly") == QLatin1String("1")) return Ok();
    const bool forGood = TextOf(r, "target") != QLatin1String("recyclebin");
    DeleteDocumentById(s, IdOf(r), forGood);
    return With(Ok(), QStringLiteral("validStatuses"), ValidStatuses(s));
}

// The ids it may delete go; the others are named in the refusal.
ReplyPlan DeleteDocumentList(const LoggedRequest& r, ServerStore& s)
{
    const bool htmlOnly = TextOf(r, "htmlonly") == QLatin1String("1");
    const bool forGood = TextOf(r, "target") != QLatin1String("recyclebin");
    QStringList refusals;
    const std::optional<QList<int>> ids = StrictIdList(PayloadOf(r));
    if (!ids) return NotAnIdList(PayloadOf(r));
    for (int id : *ids) {
        if (const auto refused = DeleteRefusal(s, r, id)) {
            refusals << *refused;
            continue;
        }
        if (!htmlOnly) DeleteDocumentById(s, id, forGood);
    }
    return refusals.isEmpty() ? Ok() : Refuse(refusals.join(QStringLiteral("; ")));
}

ReplyPlan Undelete(ServerStore& s, const QList<int>& ids)
{
    for (int id : ids) {
        XmlElement* d = FindDocument(s, id);
        if (!d) return NoSuch("document", id);
        d->RemoveChildren(QStringLiteral("deleted"));
    }
    return Ok();
}

ReplyPlan SetDocumentStatus(const LoggedRequest& r, ServerStore& s)
{
    XmlElement* d = FindDocument(s, IntOf(r, "id"));
    if (!d) return NoSuch("document", IntOf(r, "id"));
    if (auto refused = RefuseLocked(s, r, d)) return *refused;
    if (auto refused = RefuseUnlessAllowed(s, r, IntOf(r, "id"), FolderRight::WriteAll)) return *refused;
    const QString status = TextOf(r, "status");
    if (!ValidStatusesOf(s, *d).split(QLatin1Char(','), Qt::SkipEmptyParts).contains(status))
        return Refuse(QStringLiteral("status %1 is not allowed").arg(status));
    d->Set(QStringLiteral("status"), status);
    return Ok();
}

ReplyPlan SwapDocuments(const LoggedRequest& r, ServerStore& s)
{
    XmlElement* a = FindDocument(s, IntOf(r, "id1"));
    XmlElement* b = FindDocument(s, IntOf(r, "id2"));
    if (!a || !b) return Refuse(QStringLiteral("both documents must exist"));
    const QString sa = a->ChildText("sort");
    a->Set(QStringLiteral("sort"), b->ChildText("sort"));
    b->Set(QStringLiteral("sort"), sa);
    return Ok();
}

ReplyPlan MoveDocument(const LoggedRequest& r, ServerStore& s)
{
    XmlElement* d = FindDocument(s, IntOf(r, "from"));
    if (!d) return NoSuch("document", IntOf(r, "from"));
    const int to = IntOf(r, "to");
    if (!IsLiveFolder(s, to)) return NoSuch("target", to);
    if (to == IntOf(r, "from")) return Refuse(QStringLiteral("a document cannot be moved into itself"));
    if (auto refused = RefuseUnlessAllowed(s, r, IntOf(r, "from"), FolderRight::WriteAll)) return *refused;
    if (auto refused = RefuseUnlessMayCreateIn(s, r, to)) return *refused;
    d->Set(QStringLiteral("parent"), QString::number(to));
    d->Set(QStringLiteral("sortField"), TextOf(r, "sort"));
    return Ok();
}

// "<root><to>T</to><from>a,b,c</from></root>": every object goes to T, or,
// when one id is unknown or a folder would end up in itself or below it,
// nothing moves at all.
ReplyPlan MoveDocumentsTo(const LoggedRequest& r, ServerStore& s)
{
    const XmlElement record(PayloadOf(r));
    if (record.ChildText("from").trimmed().isEmpty()) return Refuse(QStringLiteral("nothing to move"));
    const std::optional<QList<int>> ids = StrictIdList(record.ChildText("from"));
    if (!ids) return NotAnIdList(record.ChildText("from"));
    const QList<int> from = *ids;
    const int to = record.ChildText("to").toInt();
    if (!IsLiveFolder(s, to)) return NoSuch("target", to);
    for (int id : from)
        if (!FindDocument(s, id)) return NoSuch("document", id);
    if (auto refused = RefuseUnlessMayCreateIn(s, r, to)) return *refused;
    for (int id : from)
        if (auto refused = RefuseUnlessAllowed(s, r, id, FolderRight::WriteAll)) return *refused;
    // The target's chain of parents up to the root.
    QList<int> chain;
    for (int at = to; at != 0 && !chain.contains(at);) {
        chain << at;
        const XmlElement* folder = FindById(List(s, "folders"), at);
        at = folder ? folder->ChildText("parent").toInt() : 0;
    }
    for (int id : from)
        if (chain.contains(id))
            return Refuse(QStringLiteral("folder %1 cannot be moved into itself or below it").arg(id));
    for (int id : from) FindDocument(s, id)->Set(QStringLiteral("parent"), QString::number(to));
    return Ok();
}

// The payload: the options of a paste special ("_id" = the ids; "_ctpl_id",
// "_dtpl_id", "_codepage", "_file", "_url" set on every copy; "_no_modify"
// naming those kept as the original has them; the others of these five go
// back to the default, i.e. are dropped), or a bare id list.
ReplyPlan CopyDocuments(const LoggedRequest& r, ServerStore& s)
{
    const int parent = IntOf(r, "parent");
    if (!IsLiveFolder(s, parent)) return NoSuch("folder", parent);
    const XmlElement options(PayloadOf(r));
    const bool withOptions = options.name == QLatin1String("root");
    const QStringList keep = options.ChildText("_no_modify").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString list = withOptions ? options.ChildText("_id") : PayloadOf(r);
    const std::optional<QList<int>> ids = StrictIdList(list);
    if (!ids) return NotAnIdList(list);
    if (auto refused = RefuseUnlessMayCreateIn(s, r, parent)) return *refused;
    QStringList created;
    for (int id : *ids) {
        const XmlElement* d = FindDocument(s, id);
        if (!d) continue;
        XmlElement copy = *d;
        const int newId = s.NextId();
        copy.SetName(QStringLiteral("document"));
        copy.Set(QStringLiteral("id"), QString::number(newId));
        copy.Set(QStringLiteral("parent"), QString::number(parent));
        for (const char* field : {"_ctpl_id", "_dtpl_id", "_codepage", "_file", "_url"}) {
            if (!withOptions) break;
            const QString name = QString::fromLatin1(field);
            if (const XmlElement* set = options.Find(name))
                copy.Set(name, set->text);
            else if (!keep.contains(name))
                copy.RemoveChildren(name);
        }
        List(s, "documents").AddChild(copy);
        created << QString::number(newId);
    }
    return With(Ok(), QStringLiteral("ids"), created.join(QLatin1Char(',')));
}

// Where a design edit of an id finds its text (below).
struct TemplateText {
    XmlElement* holder = nullptr;
    QString field;
};
TemplateText FindTemplateText(ServerStore& s, int id, bool design);

// Taking another's lock away needs the rights bit 32; a document's, or a
// template's taken for design.
ReplyPlan Unblock(const LoggedRequest& r, ServerStore& s)
{
    XmlElement* d = FindDocument(s, IdOf(r));
    if (!d) d = FindTemplateText(s, IdOf(r), true).holder;
    if (!d) return NoSuch("document", IdOf(r));
    if (!HasRight(s, r.sessionLogin, 32))
        return Refuse(QStringLiteral("Access denied: you may not unblock documents."));
    ClearLock(*d);
    return With(Ok(), QStringLiteral("validStatuses"), ValidStatuses(s));
}

ReplyPlan Publish(ServerStore& s, const LoggedRequest& r, const QList<int>& ids)
{
    for (int id : ids) {
        if (!FindDocument(s, id)) return NoSuch("document", id);
        if (auto refused = RefuseUnlessAllowed(s, r, id, FolderRight::PublishAll)) return *refused;
    }
    for (int id : ids) {
        XmlElement* d = FindDocument(s, id);
        d->Set(QStringLiteral("published"), QStringLiteral("1"));
    }
    return Xml(QStringLiteral("published"));
}

ReplyPlan SearchDocuments(const LoggedRequest& r, ServerStore& s)
{
    const QStringList words = TextOf(r, "words").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool any = TextOf(r, "mode") == QLatin1String("any");
    const QStringList fields = TextOf(r, "fields").split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList ids;
    for (const XmlElement& d : List(s, "documents").children) {
        QString haystack;
        if (fields.isEmpty()) {
            haystack = d.ToString();
        } else {
            const XmlElement* f = d.Find(QStringLiteral("fields"));
            for (const QString& name : fields) {
                haystack += d.ChildText(QLatin1String(name.toLatin1())) + QLatin1Char(' ');
                if (f) haystack += f->ChildText(QLatin1String(name.toLatin1())) + QLatin1Char(' ');
            }
        }
        int hits = 0;
        for (const QString& w : words) hits += haystack.contains(w, Qt::CaseInsensitive) ? 1 : 0;
        if (!words.isEmpty() && (any ? hits > 0 : hits == words.size())) ids << d.ChildText("id");
    }
    return With(Ok(), QStringLiteral("ids"), ids.join(QLatin1Char(',')));
}

ReplyPlan CheckTree(ServerStore& s, bool repair)
{
    QStringList broken;
    XmlElement& folders = List(s, "folders");
    for (XmlElement& f : folders.children) {
        const int parent = f.ChildText("parent").toInt();
        if (parent == 0 || FindById(folders, parent)) continue;
        broken << f.ChildText("id");
        if (repair) f.Set(QStringLiteral("parent"), QStringLiteral("0"));
    }
    if (broken.isEmpty() || repair) return Ok();
    return Refuse(QStringLiteral("folders without a parent: %1").arg(broken.join(QLatin1Char(','))));
}

// ---- revisions ----

// The repository: "<repository><revision><id/><name/><timestamp/>
// <document>…a copy…</document>…</revision></repository>".
QString NameOf(const XmlElement& d)
{
    const QString plain = d.ChildText("name");
    return plain.isEmpty() ? d.ChildText("_name") : plain;
}

int DocumentIdOf(const XmlElement& d)
{
    const QString plain = d.ChildText("id");
    return (plain.isEmpty() ? d.ChildText("_id") : plain).toInt();
}

const XmlElement* CopyIn(const XmlElement& revision, int document)
{
    for (const XmlElement& c : revision.children)
        if (c.name == QLatin1String("document") && DocumentIdOf(c) == document) return &c;
    return nullptr;
}

// "<root><name>description</name><ids>3,4</ids></root>": copies of the
// documents kept with the description and the time.
ReplyPlan StoreRevision(const XmlElement& record, ServerStore& s)
{
    XmlElement rev;
    rev.SetName(QStringLiteral("revision"));
    const int id = s.NextId();
    rev.AddInt(QStringLiteral("id"), id);
    rev.Add(QStringLiteral("name"), record.ChildText("name"));
    rev.Add(QStringLiteral("timestamp"), QString::number(QDateTime::currentSecsSinceEpoch()));
    for (int document : IdList(record.ChildText("ids"))) {
        const XmlElement* d = FindDocument(s, document);
        if (!d) return NoSuch("document", document);
        XmlElement copy = *d;
        copy.SetName(QStringLiteral("document"));
        rev.AddChild(copy);
    }
    List(s, "repository").AddChild(rev);
    return With(Ok(), QStringLiteral("id"), QString::number(id));
}

// "<root><revision>R</revision><ids>3</ids></root>": the kept fields back
// on the documents; nothing changes unless every one is in the revision.
ReplyPlan RestoreRevision(const XmlElement& record, ServerStore& s)
{
    const int revision = record.ChildText("revision").toInt();
    XmlElement* rev = FindById(List(s, "repository"), revision);
    if (!rev) return NoSuch("revision", revision);
    const QList<int> ids = IdList(record.ChildText("ids"));
    for (int id : ids) {
        if (!CopyIn(*rev, id)) return Refuse(QStringLiteral("document %1 is not in revision %2").arg(id).arg(revision));
        if (!FindDocument(s, id)) return NoSuch("document", id);
    }
    for (int id : ids) MergeFields(*FindDocument(s, id), *CopyIn(*rev, id));
    return Ok();
}

ReplyPlan CreateRevision(const LoggedRequest& r, ServerStore& s)
{
    const XmlElement record(PayloadOf(r));
    if (record.Find(QStringLiteral("ids"))) return StoreRevision(record, s);
    const int document = record.name.isEmpty() ? IdList(PayloadOf(r)).value(0) : record.ChildText("id").toInt();
    const XmlElement* d = FindDocument(s, document);
    if (!d) return NoSuch("document", document);
    XmlElement rev;
    rev.SetName(QStringLiteral("revision"));
    const int id = s.NextId();
    rev.AddInt(QStringLiteral("id"), id);
    rev.AddInt(QStringLiteral("document"), document);
    rev.AddChild(*d);
    List(s, "revisions").AddChild(rev);
    return With(Ok(), QStringLiteral("id"), QString::number(id));
}

ReplyPlan GetRevisionList(const LoggedRequest& r, ServerStore& s)
{
    const QString document = QString::number(IdOf(r));
    XmlElement out;
    out.SetName(QStringLiteral("root"));
    for (const XmlElement& rev : List(s, "repository").children) {
        if (!CopyIn(rev, IdOf(r))) continue;
        XmlElement row;
        row.SetName(QStringLiteral("revision"));
        row.SetAttribute(QStringLiteral("id"), rev.ChildText("id"));
        row.SetAttribute(QStringLiteral("name"), rev.ChildText("name"));
        row.SetAttribute(QStringLiteral("timestamp"), rev.ChildText("timestamp"));
        for (const XmlElement& c : rev.children) {
            if (c.name != QLatin1String("document")) continue;
            XmlElement doc;
            doc.SetName(QStringLiteral("document"));
            doc.SetAttribute(QStringLiteral("id"), QString::number(DocumentIdOf(c)));
            doc.text = NameOf(c);
            row.AddChild(doc);
        }
        out.AddChild(row);
    }
    if (!out.children.empty()) return Xml(out.ToString());
    for (const XmlElement& rev : List(s, "revisions").children) {
        if (rev.ChildText("document") != document) continue;
        XmlElement row;
        row.SetName(QStringLiteral("row"));
        row.Add(QStringLiteral("id"), rev.ChildText("id"));
        out.AddChild(row);
    }
    return Xml(out.ToString());
}

// ---- templates ----

// A template by its id, or by the id of the settings object that lists it
// under "Design templates" or "Content templates" (its "template" field).
XmlElement* FindTemplate(ServerStore& s, int id)
{
    if (XmlElement* t = FindById(List(s, "templates"), id)) return t;
    const Script::XmlScriptStore objects(s.Root());
    if (!objects.Exists(id) || objects.IsFlat(id)) return nullptr;
    const std::optional<QString> named = objects.Field(id, QStringLiteral("template"));
    return named ? FindById(List(s, "templates"), named->toInt()) : nullptr;
}

// Where a design edit of id finds its text: a template's "text", or, for a
// settings object naming no template (a media block, a status, a script),
// its own page template "_dtpl" — what a server gives the text editor when
// the object has no form.
TemplateText FindTemplateText(ServerStore& s, int id, bool design)
{
    if (XmlElement* t = FindTemplate(s, id)) return {t, QStringLiteral("text")};
    const Script::XmlScriptStore objects(s.Root());
    if (!design || !objects.Exists(id) || objects.IsFlat(id)) return {};
    return {objects.ObjectElement(id), QStringLiteral("_dtpl")};
}

ReplyPlan ReadTemplate(const LoggedRequest& r, ServerStore& s, bool withName, bool design)
{
    const TemplateText found = FindTemplateText(s, IdOf(r), design);
    XmlElement* t = found.holder;
    if (!t) return NoSuch("template", IdOf(r));
    const XmlElement* text = t->Find(found.field);
    ReplyPlan p = Xml(withName ? t->ToString() : text ? text->text : QString());
    if (TextOf(r, "block") == QLatin1String("yes")) {
        if (auto refused = TakeRefusal(s, *t, r, QStringLiteral("the template is being edited")))
            return Refuse(*refused);
        p = With(p, QStringLiteral("blockId"), QString::number(TakeLock(s, *t, r)));
    }
    // An empty page still ends the head with its blank line: a body without
    // one is head and payload at once to a client, which would edit the head.
    if (p.payload.isEmpty()) p.rawBody = BuildReplyBody(p) + "\n\n";
    return p;
}

ReplyPlan WriteTemplate(const LoggedRequest& r, ServerStore& s, bool design)
{
    const TemplateText found = FindTemplateText(s, IdOf(r), design);
    XmlElement* t = found.holder;
    if (!t) return NoSuch("template", IdOf(r));
    if (LockedByOther(*t, r)) return Refuse(LockerWords(s, *t));
    t->Set(found.field, PayloadOf(r));
    if (TextOf(r, "unblock") == QLatin1String("yes")) ClearLock(*t);
    return Ok();
}

ReplyPlan UnblockTemplate(const LoggedRequest& r, ServerStore& s)
{
    XmlElement* t = FindTemplate(s, IntOf(r, "id"));
    if (!t) return NoSuch("template", IntOf(r, "id"));
    ClearLock(*t);
    return Ok();
}

// ---- content templates of documents ----
//
// The editor's form of a document: the content template of the document's
// type, each control's "value" taken from the document, "_type" and "_name"
// added; read by document it takes the document's edit lock ("blockId"),
// which "unblock" gives back with the same id.

// A type's code: flat seeds name it so, created records by the type's id.
QString TypeCode(const Script::XmlScriptStore& objects, const QString& type)
{
    if (type.isEmpty() || !type.front().isDigit()) return type;
    return objects.Field(type.toInt(), QStringLiteral("_code")).value_or(QString());
}

// The type's id as the client's catalogue knows it (settings.types).
QString TypeId(const Script::XmlScriptStore& objects, const QString& type)
{
    if (type.isEmpty() || type.front().isDigit()) return type;
    const auto id = objects.FindByPath(QStringLiteral("settings.types.") + type);
    return id ? QString::number(*id) : type;
}

// The content template of the type as an element; none when it has none.
std::optional<XmlElement> ContentTemplateOfType(ServerStore& s, const QString& code)
{
    for (const XmlElement& t : List(s, "types").children) {
        if (t.ChildText("id") != code) continue;
        const XmlElement* tmpl = FindById(List(s, "templates"), t.ChildText("_ctpl").toInt());
        if (!tmpl) return std::nullopt;
        XmlElement form(tmpl->ChildText("text"));
        if (form.name.isEmpty()) return std::nullopt;
        form.SetName(QStringLiteral("root"));
        return form;
    }
    return std::nullopt;
}

// A value put into a control's script as a quoted text of the language.
QString ScriptValueText(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        if (c == u'\\' || c == u'"' || c == u'\n') out += u'\\';
        if (c == u'<')
            out += QLatin1String("&lt;");
        else
            out += c;
    }
    return out;
}

// A form handed out carries each control's item script evaluated as
// "data_parsed"; "<#code#>" in a script stands for the value of the form's
// control of that code (its document value, else its default). A script
// that fails gives no items.
void FillParsedData(XmlElement& form, ServerStore& s, Script::ObjectId base)
{
    QHash<QString, QString> values;
    for (const XmlElement& control : form.children) {
        const QString code = control.ChildText("code");
        if (code.isEmpty()) continue;
        const XmlElement* extra = control.Find(QStringLiteral("extra"));
        const XmlElement* def = extra ? extra->Find(QStringLiteral("default_value")) : nullptr;
        values.insert(
            code, control.Find(QStringLiteral("value")) ? control.ChildText("value") : (def ? def->text : QString()));
    }
    Script::XmlScriptStore objects(s.Root());
    for (XmlElement& control : form.children) {
        QString script = control.ChildText("data");
        if (script.isEmpty()) continue;
        QString prefix;
        for (auto v = values.constBegin(); v != values.constEnd(); ++v) {
            const QString name = QStringLiteral("<#") + v.key() + QStringLiteral("#>");
            if (!script.contains(name)) continue;
            prefix += QStringLiteral("<set var_%1=\"%2\">").arg(v.key(), ScriptValueText(v.value()));
            script.replace(name, QStringLiteral("<var[var_%1]>").arg(v.key()));
        }
        Script::RunOptions options;
        options.base = base;
        const Script::ScriptResult result = Script::RunScript(prefix + script, objects, options);
        control.Set(QStringLiteral("data_parsed"), result.Ok() ? result.text : QString());
    }
}

// The type a new document of the folder gets: its type's default subtype.
QString DefaultSubtype(ServerStore& s, int folder)
{
    const Script::XmlScriptStore objects(s.Root());
    const QString folderType = TypeId(objects, objects.Field(folder, QStringLiteral("_type")).value_or(QString()));
    return objects.Field(folderType.toInt(), QStringLiteral("_default_subtype")).value_or(QString());
}

// The form of a new document in the folder; none when its type has none.
std::optional<XmlElement> FolderForm(ServerStore& s, int folder)
{
    const Script::XmlScriptStore objects(s.Root());
    return ContentTemplateOfType(s, TypeCode(objects, DefaultSubtype(s, folder)));
}

ReplyPlan ReadDocumentTemplate(const LoggedRequest& r, ServerStore& s)
{
    const int id = IdOf(r);
    const Script::XmlScriptStore objects(s.Root());
    XmlElement* d = FindDocument(s, id);
    if (!d && objects.Exists(id) && !objects.IsFlat(id)) {
        // A settings object (a media block, a status, a script) has no form:
        // an answer without controls, on which the client edits its page
        // template instead.
        XmlElement empty;
        empty.Add(QStringLiteral("_type"), objects.Field(id, QStringLiteral("_type")).value_or(QString()));
        empty.Add(QStringLiteral("_name"), objects.Field(id, QStringLiteral("_name")).value_or(QString()));
        return Xml(empty.ToString());
    }
    if (!d) return NoSuch("document", id);
    const QString type = d->ChildText("type");
    std::optional<XmlElement> form = ContentTemplateOfType(s, TypeCode(objects, type));
    // A plain document of a server without document types (type 1) has the
    // form a new document of its folder gets.
    if (!form && type == QLatin1String("1")) form = FolderForm(s, d->ChildText("parent").toInt());
    if (!form) return Refuse(QStringLiteral("the document's type has no content template"));
    if (auto refused = TakeRefusal(s, *d, r, QStringLiteral("the document is being edited"))) return Refuse(*refused);
    const XmlElement* fields = d->Find(QStringLiteral("fields"));
    for (XmlElement& control : form->children) {
        const QString code = control.ChildText("code");
        const XmlElement* value = fields && !code.isEmpty() ? fields->Find(code) : nullptr;
        if (value) control.Set(QStringLiteral("value"), value->text);
    }
    form->Set(QStringLiteral("_type"), TypeId(objects, type));
    form->Set(QStringLiteral("_name"), d->ChildText("name"));
    FillParsedData(*form, s, id);
    const int block = TakeLock(s, *d, r);
    return With(Xml(form->ToString()), QStringLiteral("blockId"), QString::number(block));
}

// A new document's form in a folder: the template of the folder type's
// default subtype; "<root></root>" when there is none.
ReplyPlan ReadFolderTemplate(const LoggedRequest& r, ServerStore& s)
{
    const int id = IntOf(r, "id");
    const Script::XmlScriptStore objects(s.Root());
    if (!objects.Exists(id)) return NoSuch("folder", id);
    const QString subtype = DefaultSubtype(s, id);
    std::optional<XmlElement> form = FolderForm(s, id);
    if (!form) return Xml(QStringLiteral("<root></root>"));
    FillParsedData(*form, s, 0);
    form->Set(QStringLiteral("_type"), subtype);
    return Xml(form->ToString());
}

// Gives the document's edit lock back; only the lock's own id does.
ReplyPlan UnblockDocument(const LoggedRequest& r, ServerStore& s)
{
    // A document's lock, or a content template's taken by reading it for design.
    XmlElement* d = FindDocument(s, IdOf(r));
    XmlElement* locked = d ? d : FindTemplateText(s, IdOf(r), true).holder;
    if (!locked) return NoSuch("document", IdOf(r));
    if (const XmlElement* lock = locked->Find(QStringLiteral("blockId")); lock && lock->text != TextOf(r, "blockId"))
        return Refuse(d && LockedByOther(*d, r) ? LockerWords(s, *d)
                                                : QStringLiteral("the object is locked by another edit"));
    ClearLock(*locked);
    return With(Ok(), QStringLiteral("validStatuses"), d ? ValidStatusesOf(s, *d) : QString());
}

// The template a document's type names ("_dtpl" design, "_ctpl" content).
ReplyPlan GetTemplateData(const LoggedRequest& r, ServerStore& s)
{
    const XmlElement* d = FindDocument(s, IdOf(r));
    if (!d) {
        // A settings object: the template it lists ("Design templates",
        // "Content templates"), else 0 — it is its own.
        const Script::XmlScriptStore objects(s.Root());
        const int id = IdOf(r);
        if (!objects.Exists(id) || objects.IsFlat(id)) return NoSuch("document", id);
        XmlElement record;
        record.Add(QStringLiteral("template"),
                   objects.Field(id, QStringLiteral("template")).value_or(QStringLiteral("0")));
        record.Add(QStringLiteral("_name"), objects.Field(id, QStringLiteral("_name")).value_or(QString()));
        record.Add(QStringLiteral("_type"), objects.Field(id, QStringLiteral("_type")).value_or(QString()));
        return Xml(record.ToString());
    }
    // A record: the template's id, the document's name and type.
    const QString kind = TextOf(r, "template");
    const QString type = d->ChildText("type");
    QString id = d->ChildText(QLatin1String(kind.toLatin1()));
    for (const XmlElement& t : List(s, "types").children)
        if (t.ChildText("id") == type) id = t.ChildText(QLatin1String(kind.toLatin1()));
    const Script::XmlScriptStore objects(s.Root());
    XmlElement record;
    record.Add(QStringLiteral("template"), id);
    record.Add(QStringLiteral("_name"), d->ChildText("name"));
    record.Add(QStringLiteral("_type"), TypeId(objects, type));
    return Xml(record.ToString());
}

// ---- users and groups ----

ReplyPlan ReadUser(const LoggedRequest& r, ServerStore& s)
{
    const XmlElement* u = FindById(List(s, "users"), IdOf(r));
    if (!u) return NoSuch("user", IdOf(r));
    return Xml(UserRecordXml(*u));
}

ReplyPlan CreateUser(const LoggedRequest& r, ServerStore& s)
{
    const XmlElement record(PayloadOf(r));
    if (record.name.isEmpty()) return Refuse(QStringLiteral("the user record is not XML"));
    const QString login = record.ChildText("login");
    if (!login.isEmpty() && s.PasswordOf(login)) return Refuse(QStringLiteral("the login %1 is taken").arg(login));
    XmlElement u;
    u.SetName(TextOf(r, "type") == QLatin1String("group") ? QStringLiteral("group") : QStringLiteral("user"));
    const int id = s.NextId();
    u.AddInt(QStringLiteral("id"), id);
    MergeFields(u, record);
    List(s, "users").AddChild(u);
    return With(Ok(), QStringLiteral("id"), QString::number(id));
}

ReplyPlan WriteUser(const LoggedRequest& r, ServerStore& s)
{
    XmlElement* u = FindById(List(s, "users"), IdOf(r));
    if (!u) return NoSuch("user", IdOf(r));
    const XmlElement record(PayloadOf(r));
    if (record.name.isEmpty()) return Refuse(QStringLiteral("the user record is not XML"));
    MergeFields(*u, record);
    return Ok();
}

ReplyPlan DeleteUser(const LoggedRequest& r, ServerStore& s)
{
    XmlElement& users = List(s, "users");
    const int i = IndexById(users, IdOf(r));
    if (i < 0) return NoSuch("user", IdOf(r));
    if (TextOf(r, "target") == QLatin1String("recyclebin"))
        users.children[i].Set(QStringLiteral("deleted"), QStringLiteral("1"));
    else
        users.RemoveChildAt(i);
    return Ok();
}

// ---- grids ----

// ---- a folder's list as a grid ("readGridXml") ----

// The server puts "where" into a double-quoted attribute of its list
// element: the text the condition parser sees has that level's escapes
// taken (a backslash keeps the character after it).
QString AttributeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// "writeGridHeaderSize": the widths and sorts of the text ("root" with
// "width" and "sort", children named by column) go into the template's
// columns; a column the text names under "width" and not under "sort" has
// no sort any more. The text itself is kept as "headerSize".
ReplyPlan WriteGridHeaderSize(const LoggedRequest& r, ServerStore& s)
{
    XmlElement* g = FindById(List(s, "grids"), IdOf(r));
    if (!g) return NoSuch("grid", IdOf(r));
    const QString text = PayloadOf(r);
    const XmlElement sizes(text);
    if (sizes.name.isEmpty()) return Refuse(QStringLiteral("the header sizes are not XML"));
    const XmlElement* widths = sizes.Find(QStringLiteral("width"));
    const XmlElement* sorts = sizes.Find(QStringLiteral("sort"));
    for (XmlElement& column : g->Child(QStringLiteral("columns")).children) {
        const QString name = column.ChildText("name");
        if (name.isEmpty()) continue;
        if (const XmlElement* w = widths ? widths->Find(name) : nullptr) {
            column.Set(QStringLiteral("width"), w->text);
            const XmlElement* so = sorts ? sorts->Find(name) : nullptr;
            column.Set(QStringLiteral("sort"), so ? so->text : QString());
        }
    }
    g->Set(QStringLiteral("headerSize"), text);
    return Ok();
}

ReplyPlan ReadGridPart(const LoggedRequest& r, ServerStore& s, const char* part);

// "readGridHeader": a template with columns and no stored header text
// answers its columns as "row" children (each with its "desc", "hidden" …)
// and its filter page; otherwise the stored header text.
ReplyPlan ReadGridHeader(const LoggedRequest& r, ServerStore& s)
{
    XmlElement* g = FindById(List(s, "grids"), IdOf(r));
    if (!g) return NoSuch("grid", IdOf(r));
    const XmlElement* columns = g->Find(QStringLiteral("columns"));
    if (!columns || columns->children.empty() || !g->ChildText("header").isEmpty()) return ReadGridPart(r, s, "header");
    XmlElement out;
    for (const XmlElement& c : columns->children) out.AddChild(c);
    out.Set(QStringLiteral("filter"), g->ChildText("filter"));
    return With(Xml(out.ToString()), QStringLiteral("default"), g->ChildText("default"));
}

// The type id of a type code: the settings object whose "_code" it is.
QString TypeIdOf(const XmlElement& objects, const QString& code)
{
    for (const XmlElement& e : objects.children) {
        if (e.name == QLatin1String("document") && e.ChildText("_code") == code) return e.ChildText("_id");
        if (const QString id = TypeIdOf(e, code); !id.isEmpty()) return id;
    }
    return {};
}

// The folder of the objects tree with that "_id".
const XmlElement* ObjectFolder(const XmlElement& objects, int id)
{
    for (const XmlElement& e : objects.children) {
        if (e.name != u"folder") continue;
        if (e.ChildText("_id").toInt() == id) return &e;
        if (const XmlElement* below = ObjectFolder(e, id)) return below;
    }
    return nullptr;
}

// A document's value behind a column or field name: "_x" is the record's own
// "x" (id, name, status, type, sort), other names are its fields.
QString DocumentValue(const XmlElement& d, const QString& name)
{
    if (name.startsWith(u'_')) {
        if (const XmlElement* own = d.Find(name.mid(1))) return own->text;
    }
    if (const XmlElement* fields = d.Find(QStringLiteral("fields")))
        if (const XmlElement* f = fields->Find(name)) return f->text;
    const XmlElement* own = d.Find(name);
    return own ? own->text : QString();
}

// The folder (id) with the columns of its grid template ("columns" rows; a
// "hidden" one is never sent; "fields" picks columns by index) and the
// documents in it: "where" (the script language's condition) selects,
// "sort" orders (comma-separated names, "-" before one for descending, else
// by "sort" and id), "limit" "offset,count" gives one page of them; "limit"
// "0" answers the header only. "total" counts every match.
ReplyPlan ReadGridRows(const LoggedRequest& r, ServerStore& s)
{
    const int folderId = IdOf(r);
    XmlElement* folder = FindById(List(s, "folders"), folderId);
    // A settings folder of the objects tree lists its objects, with no template.
    const XmlElement* settingsFolder =
        folder ? nullptr : ObjectFolder(s.Root().Child(QStringLiteral("objects")), folderId);
    if (!folder && !settingsFolder) return NoSuch("folder", folderId);
    const int gridId = folder ? folder->ChildText("grid").toInt() : 0;
    XmlElement* grid = gridId ? FindById(List(s, "grids"), gridId) : nullptr;

    std::vector<const XmlElement*> columns;
    if (grid) {
        const XmlElement& all = grid->Child(QStringLiteral("columns"));
        const QString fields = TextOf(r, "fields").trimmed();
        if (fields.isEmpty()) {
            for (const XmlElement& c : all.children) columns.push_back(&c);
        } else {
            for (const QString& piece : Script::SplitList(fields)) {
                bool ok = false;
                const int i = piece.toInt(&ok);
                if (ok && i >= 0 && i < all.ChildCount()) columns.push_back(&all.children[i]);
            }
        }
        std::erase_if(columns, [](const XmlElement* c) { return c->ChildText("hidden").toInt() != 0; });
    }

    std::optional<Script::Condition> where;
    if (const QString text = AttributeText(TextOf(r, "where")); !text.trimmed().isEmpty()) {
        QString error;
        where = Script::Condition::Parse(text, &error);
        if (!where) return Refuse(QStringLiteral("bad where: ") + error);
    }
    std::vector<const XmlElement*> documents;
    const auto take = [&](const XmlElement& d) {
        if (!where || where->Matches([&](const QString& f) { return DocumentValue(d, f); })) documents.push_back(&d);
    };
    if (settingsFolder) {
        // A links record is a folder (it is created with "_type" 0 and joins
        // the tree), so the links folder lists its folders: opening one
        // opens the links dialog.
        const auto links = Script::XmlScriptStore(s.Root()).FindByPath(QStringLiteral("settings.links"));
        const bool records = links && *links == folderId;
        for (const XmlElement& d : settingsFolder->children)
            if (d.name == u"document" || (records && d.name == u"folder")) take(d);
    } else {
        // The recycle bin lists what was deleted into it from anywhere, as
        // well as what lies in it.
        const bool bin = folder->ChildText("code") == u"trashcan";
        for (const XmlElement& d : List(s, "documents").children) {
            const bool deleted = d.ChildText("deleted") == u"1";
            if (deleted ? bin : d.ChildText("parent").toInt() == folderId) take(d);
        }
    }
    QStringList order = Script::SplitList(TextOf(r, "sort"));
    if (order.isEmpty()) order = {QStringLiteral("_sort"), QStringLiteral("_id")};
    std::stable_sort(documents.begin(), documents.end(), [&](const XmlElement* a, const XmlElement* b) {
        for (QString key : order) {
            const bool descending = key.startsWith(u'-');
            if (descending) key = key.mid(1);
            if (key.startsWith(u'#')) key = key.mid(1);  // a number column: the values compare as numbers anyway
            const int c = Script::CompareForSort(DocumentValue(*a, key), DocumentValue(*b, key));
            if (c != 0) return descending ? c > 0 : c < 0;
        }
        return false;
    });

    // A settings folder has no template of its own: its objects are listed by
    // their names, as the list could not show a row without a column.
    XmlElement nameColumn;
    if (settingsFolder) {
        nameColumn.SetName(QStringLiteral("row"));
        nameColumn.Add(QStringLiteral("name"), QStringLiteral("_name"));
        nameColumn.Add(QStringLiteral("fieldname"), QStringLiteral("_name"));
        nameColumn.Add(QStringLiteral("desc"), QStringLiteral("Name"));
        nameColumn.Add(QStringLiteral("type"), QStringLiteral("text"));
        nameColumn.Add(QStringLiteral("width"), QStringLiteral("240"));
        columns.push_back(&nameColumn);
    }

    XmlElement out;
    out.Child(QStringLiteral("grid")).SetInt(QStringLiteral("id"), grid ? gridId : 0);
    XmlElement& header = out.Child(QStringLiteral("header"));
    for (const XmlElement* c : columns) {
        XmlElement row = *c;
        row.RemoveChildren(QStringLiteral("hidden"));
        header.AddChild(row);
    }
    header.Set(QStringLiteral("filter"), grid ? grid->ChildText("filter") : QString());
    out.SetInt(QStringLiteral("total"), int(documents.size()));
    XmlElement& data = out.Child(QStringLiteral("data"));
    const QString limit = TextOf(r, "limit").trimmed();
    if (limit != u"0") {
        const QStringList parts = limit.split(u',');
        const int offset = parts.size() == 2 ? std::max(0, parts[0].trimmed().toInt()) : 0;
        const int count = parts.size() == 2 ? std::max(0, parts[1].trimmed().toInt())
                          : limit.isEmpty() ? int(documents.size())
                                            : std::max(0, limit.toInt());
        const XmlElement& objects = s.Root().Child(QStringLiteral("objects"));
        for (int i = offset; i < int(documents.size()) && i < offset + count; ++i) {
            const XmlElement& d = *documents[i];
            XmlElement row;
            row.SetName(QStringLiteral("row"));
            row.Add(QStringLiteral("_id"), DocumentValue(d, QStringLiteral("_id")));
            const QString type = d.ChildText("type");
            const QString typeId = TypeIdOf(objects, type);
            row.Add(QStringLiteral("_type"), typeId.isEmpty() ? type : typeId);
            row.Add(QStringLiteral("_image"), DocumentValue(d, QStringLiteral("_image")));
            for (const XmlElement* c : columns) {
                const QString name = c->ChildText("name");
                if (name == u"_id" || name == u"_type" || name == u"_image" || name.isEmpty()) continue;
                // A written template names its columns c0, c1 …: the value is its field's.
                const QString field = c->ChildText("fieldname");
                row.Add(name, DocumentValue(d, field.isEmpty() ? name : field));
            }
            data.AddChild(row);
        }
    }
    return Xml(out.ToString());
}

ReplyPlan ReadGridPart(const LoggedRequest& r, ServerStore& s, const char* part)
{
    XmlElement* g = FindById(List(s, "grids"), IdOf(r));
    if (!g) return NoSuch("grid", IdOf(r));
    return With(Xml(g->Child(QString::fromLatin1(part)).text), QStringLiteral("default"), g->ChildText("default"));
}

ReplyPlan WriteGridPart(const LoggedRequest& r, ServerStore& s, const char* part)
{
    XmlElement* g = FindById(List(s, "grids"), IdOf(r));
    if (!g) return NoSuch("grid", IdOf(r));
    g->Set(QString::fromLatin1(part), PayloadOf(r));
    return Ok();
}

// ---- cache and tag tables ----

ReplyPlan CreateTable(const LoggedRequest& r, ServerStore& s, const char* listName)
{
    const QString name = TextOf(r, "name");
    if (name.isEmpty()) return Refuse(QStringLiteral("a table needs a name"));
    XmlElement& list = List(s, listName);
    for (const XmlElement& t : list.children)
        if (t.ChildText("name") == name) return Refuse(QStringLiteral("the table %1 exists").arg(name));
    XmlElement t;
    t.SetName(QStringLiteral("table"));
    t.Add(QStringLiteral("name"), name);
    t.Add(QStringLiteral("type"), TextOf(r, "type").isEmpty() ? TextOf(r, "id") : TextOf(r, "type"));
    list.AddChild(t);
    return Ok();
}

ReplyPlan DeleteTable(const LoggedRequest& r, ServerStore& s, const char* listName)
{
    XmlElement& list = List(s, listName);
    for (int i = 0; i < list.ChildCount(); ++i) {
        if (list.children[i].ChildText("name") == TextOf(r, "name")) {
            list.RemoveChildAt(i);
            return Ok();
        }
    }
    return Refuse(QStringLiteral("no such table: %1").arg(TextOf(r, "name")));
}

// ---- server programs ----

// "demo-grid": one list kept in the store ("programs"/"demo-grid", rows of
// "_id", "title", "author"), answered in the forms Main's plug-in list reads.
// The payload is the request element "text" with "command" and the ids.
const char* const kDemoColumns[] = {"_id", "title", "author"};

XmlElement& DemoRows(ServerStore& s)
{
    return s.Root().Child(QStringLiteral("programs")).Child(QStringLiteral("demo-grid"));
}

XmlElement* DemoRow(ServerStore& s, int id)
{
    for (XmlElement& row : DemoRows(s).children)
        if (row.ChildText("_id").toInt() == id) return &row;
    return nullptr;
}

QString DemoResult(bool yes)
{
    XmlElement root;
    root.Add(QStringLiteral("result"), yes ? QStringLiteral("yes") : QStringLiteral("no"));
    return root.ToString();
}

// A field a save names, wherever the client nests it (the editor's values,
// marked "_precreate" for a new row, inside "data").
const XmlElement* SavedField(const XmlElement& data, const QString& name)
{
    if (const XmlElement* f = data.Find(name)) return f;
    for (const XmlElement& c : data.children)
        if (!c.children.empty())
            if (const XmlElement* f = SavedField(c, name)) return f;
    return nullptr;
}

ReplyPlan DemoGrid(const LoggedRequest& r, ServerStore& s)
{
    const XmlElement text(PayloadOf(r));
    const QString command = text.ChildText("command");
    const int id = text.ChildText("id").toInt();
    if (command == QLatin1String("GetGridHeader")) {
        static const char* const titles[] = {"Id", "Title", "Author"};
        XmlElement header;
        header.SetName(QStringLiteral("header"));
        header.SetAttribute(QStringLiteral("total"), QString::number(DemoRows(s).ChildCount()));
        header.SetAttribute(QStringLiteral("grid_id"), QStringLiteral("0"));
        for (int i = 0; i < 3; ++i) {
            XmlElement column;
            column.SetName(QStringLiteral("row"));
            column.Add(QStringLiteral("name"), QString::fromLatin1(kDemoColumns[i]));
            column.Add(QStringLiteral("fieldname"), QString::fromLatin1(kDemoColumns[i]));
            column.Add(QStringLiteral("desc"), QString::fromLatin1(titles[i]));
            column.Add(QStringLiteral("type"), i == 0 ? QStringLiteral("number") : QStringLiteral("text"));
            column.Add(QStringLiteral("width"), i == 0 ? QStringLiteral("60") : QStringLiteral("200"));
            header.AddChild(column);
        }
        return Xml(header.ToString());
    }
    if (command == QLatin1String("GetDirectoryList")) {
        XmlElement rows = DemoRows(s);
        rows.SetName(QStringLiteral("data"));
        return Xml(rows.ToString());
    }
    if (command == QLatin1String("UpdateItem")) {
        // "col" counts the header's columns; the id column stays.
        const int col = text.ChildText("col").toInt();
        XmlElement* row = DemoRow(s, id);
        if (!row || col < 1 || col > 2) return Xml(DemoResult(false));
        row->Set(QString::fromLatin1(kDemoColumns[col]), text.ChildText("value"));
        return Xml(DemoResult(true));
    }
    if (command == QLatin1String("DeleteDocument")) {
        XmlElement& rows = DemoRows(s);
        for (int i = 0; i < rows.ChildCount(); ++i) {
            if (rows.children[i].ChildText("_id").toInt() != id) continue;
            rows.RemoveChildAt(i);
            return Xml(DemoResult(true));
        }
        return Xml(DemoResult(false));
    }
    if (command == QLatin1String("OpenDocument")) {
        const XmlElement* row = DemoRow(s, id);
        if (!row) return Refuse(QStringLiteral("no such row: %1").arg(id));
        // The editor shows a row only through a form, as a document's is: one
        // text field per editable column ("0", "1") holding the row's values,
        // then the row's name.
        XmlElement document;
        document.SetName(QStringLiteral("root"));
        for (int i = 1; i < 3; ++i) {
            const QString code = QString::fromLatin1(kDemoColumns[i]);
            XmlElement control;
            control.Set(QStringLiteral("type"), QStringLiteral("1"));
            control.Set(QStringLiteral("code"), code);
            control.Set(QStringLiteral("description"), i == 1 ? QStringLiteral("Title") : QStringLiteral("Author"));
            control.Set(QStringLiteral("value"), row->ChildText(kDemoColumns[i]));
            control.Set(QStringLiteral("x"), QStringLiteral("0"));
            control.Set(QStringLiteral("y"), QString::number(8 + (i - 1) * 44));
            control.Set(QStringLiteral("width"), QStringLiteral("100"));
            control.Set(QStringLiteral("height"), QStringLiteral("36"));
            control.Set(QStringLiteral("tab"), QStringLiteral("Row"));
            control.SetName(QString::number(i - 1));
            document.AddChild(control);
        }
        document.Set(QStringLiteral("_name"), row->ChildText("title"));
        return Xml(document.ToString());
    }
    if (command == QLatin1String("SaveDocument")) {
        XmlElement* row = DemoRow(s, id);
        const XmlElement* data = text.Find(QStringLiteral("data"));
        if (!data || (!row && id != 0)) return Xml(DemoResult(false));
        if (!row) {
            // A new row: the next id.
            int last = 0;
            for (const XmlElement& e : DemoRows(s).children) last = std::max(last, e.ChildText("_id").toInt());
            XmlElement fresh;
            fresh.SetName(QStringLiteral("row"));
            fresh.AddInt(QStringLiteral("_id"), last + 1);
            row = &DemoRows(s).ChildAt(DemoRows(s).AddChild(fresh));
        }
        for (int i = 1; i < 3; ++i)
            if (const XmlElement* field = SavedField(*data, QString::fromLatin1(kDemoColumns[i])))
                row->Set(field->name, field->text);
        return Xml(DemoResult(true));
    }
    return Refuse(QStringLiteral("demo-grid: unknown command: %1").arg(command));
}

// Only the programs listed here run: "echo" answers its arguments and data,
// "fail" refuses, "demo-grid" keeps one list; anything else is unknown.
ReplyPlan ExecPlugin(const LoggedRequest& r, ServerStore& s)
{
    const QString name = TextOf(r, "name");
    if (name == QLatin1String("echo")) return Xml(TextOf(r, "argv") + QLatin1Char('|') + PayloadOf(r));
    if (name == QLatin1String("fail")) return Refuse(QStringLiteral("the program failed: %1").arg(TextOf(r, "argv")));
    if (name == QLatin1String("demo-grid")) return DemoGrid(r, s);
    return Refuse(QStringLiteral("unknown program"));
}

ReplyPlan UploadFile(const LoggedRequest& r, ServerStore& s)
{
    if (r.request.payloadBroken) return Refuse(QStringLiteral("the file arrived broken"));
    const int id = IdOf(r);
    if (id != 0 && !FindDocument(s, id)) return NoSuch("document", id);
    const QString path = UploadPath(TextOf(r, "mask"), id, TextOf(r, "name"));
    ServerStore::PlainFile file;
    file.bytes = r.request.payload;
    s.SetFile(path, file);
    return With(Xml(QStringLiteral("stored %1 bytes").arg(file.bytes.size())), QStringLiteral("name"), path);
}

}  // namespace

QString UploadPath(const QString& mask, int id, const QString& name)
{
    QString base = name;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
    if (base.isEmpty()) base = QStringLiteral("file");
    QString path = mask.isEmpty() ? QStringLiteral("/files/<#_id#>/%file") : mask;
    path.replace(QLatin1String("<#_id#>"), QString::number(id));
    path.replace(QLatin1String("%file"), base);
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    return path;
}

ReplyPlan PlainFilePlan(const ServerStore& store, const QByteArray& target)
{
    const QString full = QString::fromUtf8(target);
    const QString path = full.section(QLatin1Char('?'), 0, 0);
    const ServerStore::PlainFile* file = store.File(full);
    if (!file) file = store.File(path);
    if (!file) file = store.File(QUrl::fromPercentEncoding(path.toUtf8()));
    ReplyPlan p = ReplyPlan::Raw(file ? file->bytes : QByteArray("no such page"));
    p.delayMs = store.FileLatency();
    if (!file) {
        p.httpStatus = 404;
        return p;
    }
    p.delayMs += file->delayMs;
    p.stall = file->stall;
    p.httpStatus = file->httpStatus;
    // Pages are served as pages; everything else as the bytes they are.
    if (path.endsWith(QLatin1String(".html")) || path.endsWith(QLatin1String(".htm")))
        p.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    // A browser takes a style sheet of another origin only as one.
    if (path.endsWith(QLatin1String(".css"))) p.contentType = QByteArrayLiteral("text/css; charset=utf-8");
    if (file->garbage) {
        QByteArray junk;
        for (int i = 0; i < 512; ++i) junk.append(char((i * 73 + 11) & 0xff));
        p.rawBody = junk;
    }
    return p;
}

ReplyPlan PreviewPlan(ServerStore& store, int id)
{
    const Script::XmlScriptStore objects(store.Root());
    ReplyPlan p = ReplyPlan::Raw(QByteArray());
    p.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    if (id <= 0 || !objects.Exists(id)) {
        p.httpStatus = 404;
        p.rawBody = QByteArrayLiteral("<html><body><h1>No such document</h1></body></html>");
        return p;
    }
    const QString name = objects.Field(id, QStringLiteral("_name")).value_or(QString());
    QString html = QStringLiteral("<html><head><title>%1</title></head><body><h1 id=\"name\">%1</h1><dl>")
                       .arg(name.toHtmlEscaped());
    if (const XmlElement* e = objects.ObjectElement(id))
        if (const XmlElement* fields = e->Find(QStringLiteral("fields")))
            for (const XmlElement& f : fields->children)
                html += QStringLiteral("<dt>%1</dt><dd>%2</dd>").arg(f.name.toHtmlEscaped(), f.text.toHtmlEscaped());
    html += QStringLiteral("</dl></body></html>");
    p.rawBody = html.toUtf8();
    return p;
}

void AddContentActions(std::map<QString, Handler>& actions)
{
    auto add = [&](const char* action, Handler h) { actions.emplace(QString::fromLatin1(action), std::move(h)); };
    auto payloadIds = [](const LoggedRequest& r) { return IdList(PayloadOf(r)); };

    // Documents and folders.
    add("readDocument", &ReadDocument);
    add("createDocument", &CreateDocument);
    add("writeDocument", &WriteDocument);
    add("deleteDocument", &DeleteDocument);
    add("deleteDocumentList", &DeleteDocumentList);
    add("undeleteDocument", [](const LoggedRequest& r, ServerStore& s) { return Undelete(s, {IntOf(r, "id")}); });
    add("undeleteDocumentList", [](const LoggedRequest& r, ServerStore& s) {
        const std::optional<QList<int>> ids = StrictIdList(PayloadOf(r));
        return ids ? Undelete(s, *ids) : NotAnIdList(PayloadOf(r));
    });
    add("restoreDocuments", [=](const LoggedRequest& r, ServerStore& s) {
        const XmlElement record(PayloadOf(r));
        return record.Find(QStringLiteral("revision")) ? RestoreRevision(record, s) : Undelete(s, payloadIds(r));
    });
    add("getValidStatuses", [](const LoggedRequest& r, ServerStore& s) {
        if (IdOf(r) == 0) return With(Ok(), QStringLiteral("validStatuses"), ValidStatuses(s));
        const XmlElement* d = FindDocument(s, IdOf(r));
        if (!d) return NoSuch("document", IdOf(r));
        return With(Ok(), QStringLiteral("validStatuses"), ValidStatusesOf(s, *d));
    });
    add("setDocumentStatus", &SetDocumentStatus);
    add("swapDocuments", &SwapDocuments);
    add("moveDocument", &MoveDocument);
    add("moveDocumentExt", &MoveDocumentsTo);
    add("copyDocuments", &CopyDocuments);
    add("forceUnblockDocument", &Unblock);
    add("unblock", &UnblockDocument);
    add("unblockDocumentFields", [](const LoggedRequest& r, ServerStore& s) {
        return FindDocument(s, IntOf(r, "id")) ? Ok() : NoSuch("document", IntOf(r, "id"));
    });
    add("publishDocument", [](const LoggedRequest& r, ServerStore& s) { return Publish(s, r, {IdOf(r)}); });
    add("publishDocumentList", [](const LoggedRequest& r, ServerStore& s) {
        const std::optional<QList<int>> ids = StrictIdList(PayloadOf(r));
        return ids ? Publish(s, r, *ids) : NotAnIdList(PayloadOf(r));
    });
    add("searchDocuments", &SearchDocuments);
    add("checkTreeStructure", [](const LoggedRequest&, ServerStore& s) { return CheckTree(s, false); });
    add("repairTreeStructure", [](const LoggedRequest&, ServerStore& s) { return CheckTree(s, true); });
    add("createRevision", &CreateRevision);
    add("getRevisionList", &GetRevisionList);

    // Templates.
    add("readDesignTemplate", [](const LoggedRequest& r, ServerStore& s) { return ReadTemplate(r, s, false, true); });
    add("readContentTemplate", [](const LoggedRequest& r, ServerStore& s) { return ReadTemplate(r, s, false, false); });
    add("readContentTemplateExt", &ReadDocumentTemplate);
    add("readContentTemplateParsed", &ReadFolderTemplate);
    add("writeDesignTemplate", [](const LoggedRequest& r, ServerStore& s) { return WriteTemplate(r, s, true); });
    add("writeContentTemplate", [](const LoggedRequest& r, ServerStore& s) { return WriteTemplate(r, s, false); });
    add("unblockContentTemplate", &UnblockTemplate);
    add("getTemplateData", &GetTemplateData);

    // Users and groups.
    add("readUser", &ReadUser);
    add("createUser", &CreateUser);
    add("writeUser", &WriteUser);
    add("deleteUser", &DeleteUser);
    // The groups as the client reads them: "_id" and "_name" of each row.
    add("readAllGroups",
        [](const LoggedRequest&, ServerStore& s) { return Xml(s.UserListXml(QStringLiteral("groups"))); });

    // Grids.
    add("readGridXml", &ReadGridRows);
    add("readGridHeader", &ReadGridHeader);
    add("readGridHeaderData", [](const LoggedRequest& r, ServerStore& s) { return ReadGridPart(r, s, "headerData"); });
    add("writeGridHeader", [](const LoggedRequest& r, ServerStore& s) { return WriteGridPart(r, s, "header"); });
    add("writeGridHeaderSize", &WriteGridHeaderSize);

    // Cache and tag tables.
    add("createCacheTable", [](const LoggedRequest& r, ServerStore& s) { return CreateTable(r, s, "cachetables"); });
    add("deleteCacheTable", [](const LoggedRequest& r, ServerStore& s) { return DeleteTable(r, s, "cachetables"); });
    add("readCacheTableList", [](const LoggedRequest&, ServerStore& s) { return Xml(Rows(List(s, "cachetables"))); });
    add("createTagsTable", [](const LoggedRequest& r, ServerStore& s) { return CreateTable(r, s, "tagstables"); });
    add("deleteTagsTable", [](const LoggedRequest& r, ServerStore& s) { return DeleteTable(r, s, "tagstables"); });
    add("readTagsTableList", [](const LoggedRequest&, ServerStore& s) { return Xml(Rows(List(s, "tagstables"))); });

    // Rules, logs, code pages, messages.
    add("readRules", [](const LoggedRequest&, ServerStore& s) { return Xml(List(s, "rules").text); });
    add("writeRules", [](const LoggedRequest& r, ServerStore& s) {
        List(s, "rules").text = PayloadOf(r);
        return With(Ok(), QStringLiteral("validStatuses"), QString());
    });
    add("readLogs", [](const LoggedRequest&, ServerStore& s) { return Xml(Rows(List(s, "logs"))); });
    add("getCodepages", [](const LoggedRequest&, ServerStore&) {
        return Xml(
            QStringLiteral("<root><row><id>1251</id><name>windows-1251</name></row>"
                           "<row><id>65001</id><name>utf-8</name></row></root>"));
    });
    add("deleteMessage", [](const LoggedRequest&, ServerStore&) { return Ok(); });

    // Files and server programs.
    add("uploadFile", &UploadFile);
    add("execPlugin", &ExecPlugin);
}

QString UserRecordXml(const XmlElement& user)
{
    // The fields every client reads, under their server names; what the
    // store keeps under plain names (and the password in any form) stays in.
    XmlElement record;
    record.SetName(QStringLiteral("root"));
    const bool group = user.name == QLatin1String("group");
    record.Add(QStringLiteral("_id"), user.ChildText("id"));
    record.Add(QStringLiteral("_login"),
               group && user.ChildText("login").isEmpty() ? user.ChildText("name") : user.ChildText("login"));
    record.Add(QStringLiteral("_name"), user.ChildText("name"));
    record.Add(QStringLiteral("_type"), group ? QStringLiteral("group") : QStringLiteral("user"));
    record.Add(QStringLiteral("_rights"), user.ChildText("rights"));
    record.Add(QStringLiteral("_acl"), user.ChildText("acl"));
    if (!group) record.Add(QStringLiteral("_groups"), user.ChildText("groups"));
    return record.ToString();
}

ReplyPlan ReadUserByLogin(ServerStore& s, const QString& login)
{
    for (const XmlElement& u : List(s, "users").children)
        if (u.name == QLatin1String("user") && !login.isEmpty() && u.ChildText("login") == login)
            return Xml(UserRecordXml(u));
    return Refuse(QStringLiteral("no user is logged in with this key"));
}

}  // namespace TestServer
