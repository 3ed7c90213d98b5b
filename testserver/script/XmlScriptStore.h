#pragma once
// The fake server's content, kept in an XmlElement tree, as the template
// interpreter sees it. It reads and writes the element it is given (the
// store's "<store>" root, or an "<objects>" element itself), so a script's
// field assignments land in the server's own tree. Two layouts are read, and
// may be mixed (one id space):
//
// Nested, under "objects" (seed-objects.xml is a full example):
//   <objects>
//     <folder><_id>1</_id><_code>settings</_code><_name>Settings</_name>
//       <folder><_id>2</_id><_code>types</_code>
//         <document><_id>20</_id><_name>Article</_name><_image>40</_image></document>
//       </folder>
//     </folder>
//   </objects>
// An object is a child element named "folder" or "document" of "objects" or
// of another object; every other child element is one of its fields.
//
// Flat, the store's lists linked by "parent" (0 or missing: the top):
//   <folders><folder><id>1</id><parent>0</parent><name>Site</name></folder></folders>
//   <documents><document><id>100</id><parent>1</parent><name>Welcome</name></document></documents>
// Every element of "folders" is a folder, of "documents" a document; its
// child elements are its fields. "_name", "_code", "_type", "_status" and
// "_sort" read the plain-named field ("name", …) when the object has none
// with the underscore.
//
// For both:
// - A field with child elements reads as those elements written out as XML
//   (so a "links" field hands its rows on as they are).
// - The id ("_id", flat: "id") is a positive integer; an object without one,
//   or with an id seen before, is left out (nested: with everything below it).
//   A flat object whose parent is unknown, or whose parents lead back to
//   itself, hangs at the top.
// - "_parent_id" is the parent's id (0 at the top).
// - "_path": the parent's path, ".", and the object's code ("_code") — or its
//   id when it has none ("settings.images.40"); a "_path" field of the
//   object's own replaces the computed one (its children continue from it).
//
// Holds pointers into the tree: the tree must outlive this object and must
// not lose objects meanwhile (build a new XmlScriptStore after such changes;
// building one is a walk over the tree).
#include "testserver/script/ScriptStore.h"
#include <QHash>
#include <unordered_map>

class XmlElement;

namespace TestServer::Script {

class XmlScriptStore : public ScriptStore {
public:
    explicit XmlScriptStore(XmlElement& root);

    bool Exists(ObjectId id) const override;
    std::vector<ObjectId> Children(ObjectId parent) const override;
    bool IsFolder(ObjectId id) const override;
    std::optional<QString> Field(ObjectId id, const QString& name) const override;
    std::optional<ObjectId> FindByPath(const QString& path) const override;
    // Any field but "_id", "_parent_id" and "_path" (flat objects: nor "id"
    // and "parent"), with a name an XML element can have, and not "folder"
    // or "document".
    bool CanSetField(ObjectId id, const QString& name) const override;
    void SetField(ObjectId id, const QString& name, const QString& value) override;

    int Count() const { return int(m_entries.size()); }
    // The object's own element and whether it is a record of the flat lists;
    // null for an unknown id. The field element itself (a field holding
    // elements, such as "_links"); null when the object has no such field.
    XmlElement* ObjectElement(ObjectId id) const;
    bool IsFlat(ObjectId id) const;
    const XmlElement* FieldElement(ObjectId id, const QString& name) const;

private:
    struct Entry {
        XmlElement* element = nullptr;
        ObjectId parent = 0;
        bool folder = false;
        bool flat = false;
        QString path;
        std::vector<ObjectId> children;
    };
    const XmlElement* FieldOf(const Entry& e, const QString& name) const;
    void Index();

    XmlElement* m_root = nullptr;
    std::unordered_map<ObjectId, Entry> m_entries;
    std::vector<ObjectId> m_top;
    QHash<QString, ObjectId> m_byPath;
};

}  // namespace TestServer::Script
