#pragma once
// A connection window's folder list made from the server's tree rows, with
// the sub-trees that plug-ins graft below the folders mapped to them, and the
// filter of the paths a tree shows. No bus and no plug-in host here: the feed
// (tree/FolderTreeFeed.*) reads the rows and hands the plug-ins in.
#include "Main/model/tree/FolderNode.h"
#include "xml/XmlElement.h"
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// What the feed needs to know of one document type.
struct DocumentTypeTraits {
    QString links;   // the type's "_links" text as the server sends it
    QString plugin;  // the type's "_plugin" text (XML) as the server sends it
};
// The window's document types by id; nullopt for a type it does not know.
using DocumentTypeLookup = std::function<std::optional<DocumentTypeTraits>(int typeId)>;

namespace Main {
// What building the nodes reads beside the rows. Pointers stay the caller's.
struct FolderRowSources {
    // Image id -> index in the tree image list, and image or type id -> index.
    const std::map<int, int>* imageIndexByImage = nullptr;
    const std::map<int, int>* imageIndexByType = nullptr;
    DocumentTypeLookup documentType;
    FolderRights* folderRights = nullptr;  // filled from the rows' "access"
    // The index of the loaded plug-in of that name, -1 for none; without it
    // no folder is mapped to a plug-in.
    std::function<int(const QString& name)> pluginIndex;
    // A plug-in's "GetTree" answer to request (the folder's "_plugin" in
    // "root"); nullopt when the plug-in did not take it.
    std::function<std::optional<QString>(int pluginIndex, const QString& request)> pluginTree;
};

// The folder list with its index by key.
struct FolderList {
    std::vector<FolderNode> folders;
    FolderIndex index;

    void Append(FolderNode node);
};

// The nodes of the tree's rows ("row" children of rows; serverRows: how many
// came from the server, the plug-ins' root rows follow). rootFlag 1 (from
// server 103) roots the tree at 1. A folder takes the roles its "plugin"
// does not name from its type; a folder whose "tree" role names a loaded
// plug-in gets that plug-in's sub-tree below it. A folder no plug-in views
// has its "access" entered in the folder rights.
FolderList BuildFolderNodes(const XmlElement& rows, int rootFlag, int serverRows, const FolderRowSources& sources);
// The same into built, emptied first: a list built again into the memory of
// one before it takes no fresh memory from the system.
void BuildFolderNodes(const XmlElement& rows, int rootFlag, int serverRows, const FolderRowSources& sources,
                      FolderList& built);

// The items of folders whose paths the filter lets through, in list order
// (every folder for an empty filter). The filter is a comma list of paths;
// "p.*" takes p and every path below it, "p.$" only p.
TreeItemList FilteredFolderItems(const std::vector<FolderNode>& folders, const QString& filter);
// The same into items, emptied first.
void FilteredFolderItems(const std::vector<FolderNode>& folders, const QString& filter, TreeItemList& items);
}  // namespace Main
