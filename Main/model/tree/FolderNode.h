#pragma once
// One node of a connection window's folder list, and the maps keyed by node.
#include "bus/DocumentKey.h"
#include "bus/DocumentKeyMap.h"
#include "bus/TreeItem.h"
#include "xml/XmlElement.h"
#include <QList>
#include <QString>
#include <map>
#include <tuple>
#include <unordered_map>

// Orders keys by all six words, so that nodes grafted below different server
// folders stay apart even where their ids and sources agree.
struct DocumentKeyLess {
    bool operator()(const DocumentKey& a, const DocumentKey& b) const
    {
        return std::tie(a.id, a.source, a.extra, a.id2, a.source2, a.extra2) <
               std::tie(b.id, b.source, b.extra, b.id2, b.source2, b.extra2);
    }
};

// Node key -> position in the folder list (looked up only, never walked in order).
using FolderIndex = DocumentKeyMap<int>;
// Folder key -> access flags (0x10 create, 0x2000 delete the folder, …).
using FolderRights = std::map<DocumentKey, int, DocumentKeyLess>;

// The tree view's part comes first: slicing a node gives the item the view
// is fed with. Copies are deep (the settings element and the list).
struct FolderNode : TreeItem {
    std::int32_t grid = 0;      // the folder's grid template id
    std::int32_t type = 0;      // document type id of the folder
    std::int32_t hasLinks = 0;  // 1: its documents carry links (keeps the preview pane)
    QString path;               // dotted server path; gives the folder kind
    QString links;              // "$links", trimmed
    XmlElement pluginSettings;  // "_plugin": roles "view", "grid", "tree", "edit"
    std::int32_t defaultSubtype = 0;
    QList<int> subtypes;

    FolderNode() { pluginSettings.SetName(QStringLiteral("_plugin")); }

    // The plug-in named for a role ("grid", "tree", "view", "edit"); empty
    // when the folder gives none.
    QString PluginFor(const QString& role) const
    {
        const XmlElement* r = pluginSettings.Find(role);
        return r ? r->ChildText(u"_name") : QString();
    }
};

// A server object's key: (id, source, 0, 0, -1, 0).
inline DocumentKey ServerKey(int id, int source = -1)
{
    DocumentKey k;
    k.id = id;
    k.source = source;
    return k;
}
