/*
 * Answers the interpreter from an XmlElement tree that holds objects in two shapes: folder and
 * document elements nested under "objects", and flat records in the lists "folders" and
 * "documents". Index, run by the constructor, gathers both into m_entries by id and derives the
 * top level, the child lists and the paths. Lookups use that index, while field texts are read
 * from the tree at the time of the call. SetField writes straight into the tree and runs Index
 * again when a code changes, because paths are built from codes. The entries point into the tree,
 * so it must outlive the store.
 */
#include "testserver/script/XmlScriptStore.h"
#include "xml/XmlElement.h"

namespace TestServer::Script {
namespace {

bool IsObjectElement(const XmlElement& e)
{
    return e.name == QLatin1String("folder") || e.name == QLatin1String("document");
}

// The first child of a nested object that is a field of that name.
XmlElement* NestedField(XmlElement& object, const QString& name)
{
    for (XmlElement& c : object.children)
        if (c.name == name && !IsObjectElement(c)) return &c;
    return nullptr;
}

XmlElement* FlatField(XmlElement& object, const QString& name)
{
    for (XmlElement& c : object.children)
        if (c.name == name) return &c;
    return nullptr;
}

XmlElement* ListOf(XmlElement& root, const char* name)
{
    for (XmlElement& c : root.children)
        if (c.name == QLatin1String(name)) return &c;
    return nullptr;
}

// Fields that flat records of the store keep under a plain name.
bool HasPlainAlias(const QString& name)
{
    static const QStringList aliased = {QStringLiteral("_name"), QStringLiteral("_code"), QStringLiteral("_type"),
                                        QStringLiteral("_status"), QStringLiteral("_sort")};
    return aliased.contains(name);
}

QString FieldText(const XmlElement& field)
{
    // A field with child elements answers with their XML, one after another; only a childless
    // field answers with its own text.
    if (field.children.empty()) return field.text;
    QString out;
    for (const XmlElement& c : field.children) out += c.ToString();
    return out;
}

std::optional<ObjectId> IdIn(const XmlElement* field)
{
    if (!field) return std::nullopt;
    bool ok = false;
    const ObjectId id = field->text.trimmed().toLongLong(&ok);
    // Zero is refused along with negative numbers and non-numbers, because id 0 stands for the top
    // of the tree.
    if (!ok || id <= 0) return std::nullopt;
    return id;
}

// An assigned field may become a new element, so its name must be usable as an element name. This
// is stricter than XML itself: a colon, for instance, is refused.
bool IsXmlName(const QString& name)
{
    if (name.isEmpty()) return false;
    const QChar first = name[0];
    if (!(first.isLetter() || first == u'_')) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')) return false;
    return true;
}

}  // namespace

XmlScriptStore::XmlScriptStore(XmlElement& root) : m_root(&root) { Index(); }

const XmlElement* XmlScriptStore::FieldOf(const Entry& e, const QString& name) const
{
    if (!e.flat) return NestedField(*e.element, name);
    // An exact match wins over the plain alias. For "_code" a flat record is searched for "_code"
    // first and then, with the underscore cut off, for "code".
    if (const XmlElement* f = FlatField(*e.element, name)) return f;
    if (HasPlainAlias(name)) return FlatField(*e.element, name.mid(1));
    return nullptr;
}

void XmlScriptStore::Index()
{
    // Index can run again on a changed tree. The clearing is needed, since an id already in
    // m_entries counts as a duplicate below and its object would be skipped.
    m_entries.clear();
    m_top.clear();
    m_byPath.clear();
    std::vector<ObjectId> order;  // every object, in the order it was found

    // Nested objects: a pre-order walk without recursion, so a deep seed
    // cannot exhaust the stack.
    XmlElement* objects = m_root->name == QLatin1String("objects") ? m_root : ListOf(*m_root, "objects");
    if (objects) {
        struct Frame {
            XmlElement* element;
            ObjectId id;
            int next;
        };
        std::vector<Frame> stack{{objects, 0, 0}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next >= f.element->children.size()) {
                stack.pop_back();
                continue;
            }
            XmlElement& c = f.element->children[f.next++];
            if (!IsObjectElement(c)) continue;
            const auto id = IdIn(NestedField(c, QStringLiteral("_id")));
            // The first object found with an id keeps it, and nested objects are read before the
            // flat lists. A nested object skipped here is not pushed, so everything below it stays
            // out of the index too.
            if (!id || m_entries.count(*id)) continue;
            Entry entry;
            entry.element = &c;
            entry.parent = f.id;
            entry.folder = c.name == QLatin1String("folder");
            m_entries.emplace(*id, std::move(entry));
            order.push_back(*id);
            stack.push_back({&c, *id, 0});  // f is not used past this point
        }
    }

    // The store's flat lists.
    for (const char* listName : {"folders", "documents"}) {
        XmlElement* list = m_root->name == QLatin1String("objects") ? nullptr : ListOf(*m_root, listName);
        if (!list) continue;
        for (XmlElement& c : list->children) {
            const auto id = IdIn(FlatField(c, QStringLiteral("id")));
            if (!id || m_entries.count(*id)) continue;
            Entry entry;
            entry.element = &c;
            entry.flat = true;
            entry.folder = listName[0] == 'f';
            const XmlElement* parent = FlatField(c, QStringLiteral("parent"));
            // A missing or unreadable parent gives 0, which puts the record at the top.
            entry.parent = parent ? parent->text.trimmed().toLongLong() : 0;
            m_entries.emplace(*id, std::move(entry));
            order.push_back(*id);
        }
    }

    // Hang every object below its parent. A flat object whose parent is
    // unknown, negative or among its own descendants goes to the top.
    const size_t limit = order.size();
    for (ObjectId id : order) {
        Entry& e = m_entries[id];
        if (e.parent != 0) {
            bool attach = e.parent > 0 && m_entries.count(e.parent);
            ObjectId up = e.parent;
            // Climbs the parent links to see whether they lead back to id. If 5 and 6 name each
            // other as parent, 5 comes first, meets itself and goes to the top; 6 then climbs to
            // 5, reaches 0 and hangs below 5. The hop limit is for an object that leads into such
            // a cycle without being part of it: it would never meet itself.
            for (size_t hops = 0; attach && up != 0 && hops <= limit; ++hops) {
                if (up == id) {
                    attach = false;
                } else {
                    const auto above = m_entries.find(up);
                    up = above == m_entries.end() ? 0 : above->second.parent;
                }
            }
            if (!attach) e.parent = 0;
        }
        if (e.parent == 0)
            m_top.push_back(id);
        else
            m_entries[e.parent].children.push_back(id);
    }

    // Paths, from the top down.
    struct Walk {
        ObjectId id;
        QString parentPath;
    };
    std::vector<Walk> stack;
    for (auto it = m_top.rbegin(); it != m_top.rend(); ++it) stack.push_back({*it, QString()});
    while (!stack.empty()) {
        const Walk w = stack.back();
        stack.pop_back();
        Entry& e = m_entries[w.id];
        if (!e.path.isNull()) continue;  // reached twice: a cycle the attach step left
        const XmlElement* own = FieldOf(e, QStringLiteral("_path"));
        // A path of its own wins and is also the prefix for the children. Otherwise the code, or
        // the id if there is none, follows the parent's path: below "settings", code "types" gives
        // "settings.types" and an uncoded object 42 gives "settings.42".
        if (own && !own->text.trimmed().isEmpty()) {
            e.path = own->text.trimmed();
        } else {
            const XmlElement* code = FieldOf(e, QStringLiteral("_code"));
            QString segment = code ? code->text.trimmed() : QString();
            if (segment.isEmpty()) segment = QString::number(w.id);
            e.path = w.parentPath.isEmpty() ? segment : w.parentPath + u'.' + segment;
        }
        for (auto it = e.children.rbegin(); it != e.children.rend(); ++it) stack.push_back({*it, e.path});
    }
    // Pre-order, so the first object with a path wins it.
    std::vector<ObjectId> walk(m_top.rbegin(), m_top.rend());
    while (!walk.empty()) {
        const ObjectId id = walk.back();
        walk.pop_back();
        const Entry& e = m_entries[id];
        if (!m_byPath.contains(e.path)) m_byPath.insert(e.path, id);
        walk.insert(walk.end(), e.children.rbegin(), e.children.rend());
    }
}

// False for 0, as Index admits positive ids only.
bool XmlScriptStore::Exists(ObjectId id) const { return m_entries.count(id) != 0; }

std::vector<ObjectId> XmlScriptStore::Children(ObjectId parent) const
{
    if (parent == 0) return m_top;
    const auto it = m_entries.find(parent);
    return it == m_entries.end() ? std::vector<ObjectId>() : it->second.children;
}

bool XmlScriptStore::IsFolder(ObjectId id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.folder;
}

std::optional<QString> XmlScriptStore::Field(ObjectId id, const QString& name) const
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) return std::nullopt;
    const Entry& e = it->second;
    // These three come from the index, not from elements of the same name. A flat record whose
    // parent was rejected therefore answers "0" for "_parent_id".
    if (name == QLatin1String("_id")) return QString::number(id);
    if (name == QLatin1String("_parent_id")) return QString::number(e.parent);
    if (name == QLatin1String("_path")) return e.path;
    const XmlElement* field = FieldOf(e, name);
    if (!field) return std::nullopt;
    return FieldText(*field);
}

// Null for an unknown id. Changes to ids, codes or nesting made through the pointer stay unknown
// to the index until Index runs again.
XmlElement* XmlScriptStore::ObjectElement(ObjectId id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second.element;
}

bool XmlScriptStore::IsFlat(ObjectId id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.flat;
}

const XmlElement* XmlScriptStore::FieldElement(ObjectId id, const QString& name) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : FieldOf(it->second, name);
}

std::optional<ObjectId> XmlScriptStore::FindByPath(const QString& path) const
{
    const auto it = m_byPath.constFind(path);
    if (it == m_byPath.constEnd()) return std::nullopt;
    return it.value();
}

bool XmlScriptStore::CanSetField(ObjectId id, const QString& name) const
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end() || !IsXmlName(name)) return false;
    // The first three are answered by the index, so a written value would never be read back. A
    // nested child called "folder" or "document" would count as an object, not as a field.
    static const QStringList fixed = {QStringLiteral("_id"), QStringLiteral("_parent_id"), QStringLiteral("_path"),
                                      QStringLiteral("folder"), QStringLiteral("document")};
    if (fixed.contains(name)) return false;
    return !(it->second.flat && (name == QLatin1String("id") || name == QLatin1String("parent")));
}

void XmlScriptStore::SetField(ObjectId id, const QString& name, const QString& value)
{
    if (!CanSetField(id, name)) return;
    // Refers into m_entries, which Index clears, so the call to Index has to stay last.
    Entry& e = m_entries[id];
    XmlElement* field = e.flat ? FlatField(*e.element, name) : NestedField(*e.element, name);
    if (field) {
        // FieldText prefers children to text, so any left here would hide the new value.
        field->children.clear();
        field->text = value;
    } else {
        e.element->Add(name, value);
    }
    // A new code moves the object and everything below it.
    if (name == QLatin1String("_code") || (e.flat && name == QLatin1String("code"))) Index();
}

}  // namespace TestServer::Script
