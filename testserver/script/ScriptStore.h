#pragma once
// What the template interpreter reads and writes: a tree of objects, each
// with a positive id and named text fields. Id 0 stands for the top of the
// tree (the parent of the top-level objects); it is never an object itself.
//
// The interpreter only asks; an adapter answers from whatever the server
// keeps (XmlScriptStore answers from an XmlElement tree). Not thread-safe by
// itself: the caller serialises access, as the fake server does for its store.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace TestServer::Script {

using ObjectId = qint64;

class ScriptStore {
public:
    virtual ~ScriptStore() = default;

    virtual bool Exists(ObjectId id) const = 0;
    // Direct children in order; Children(0) gives the top-level objects.
    virtual std::vector<ObjectId> Children(ObjectId parent) const = 0;
    // Folders and documents are told apart by the loops' "type" attribute.
    virtual bool IsFolder(ObjectId id) const = 0;
    // A field's text; nullopt when the object has no such field. Every object
    // answers "_id", "_parent_id" (0 at the top) and "_path" (its dotted path).
    virtual std::optional<QString> Field(ObjectId id, const QString& name) const = 0;
    // The object whose "_path" is exactly that text. The default walks the tree.
    virtual std::optional<ObjectId> FindByPath(const QString& path) const;

    // Whether an assignment to that field would be taken. The interpreter asks
    // while the script runs and writes with SetField only after the whole
    // script succeeded, so SetField is never refused.
    virtual bool CanSetField(ObjectId id, const QString& name) const = 0;
    virtual void SetField(ObjectId id, const QString& name, const QString& value) = 0;
};

}  // namespace TestServer::Script
