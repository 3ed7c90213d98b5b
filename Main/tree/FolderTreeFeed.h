#pragma once
// A connection window's folder tree: reads the server's tree with one
// request, adds what Main's plug-ins contribute, keeps every node in the
// folder list with an index by key, fills the window's folder rights and
// feeds the tree view. The same list answers what kind a folder is.
//
// The window owns one feed and hands it what it owns itself (FolderFeedSources)
// once it knows it: after the login and before its panes are laid out.
// GUI thread only; the reply is read and made into nodes beside it while it
// waits (painting and running timers).
#include "bus/DataStruct.h"
#include "Main/model/FolderRows.h"
#include "Main/model/tree/FolderNode.h"
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class PluginHost;
class QWidget;

// What the window owns and the feed reads. Pointers stay the window's; they
// must live as long as the feed uses them (the window owns both).
struct FolderFeedSources {
    BusHandle session = 0;  // the window's server session; 0: none
    int serverVersion = 0;  // from 103 the tree is read from root 1
    BusHandle tree = 0;     // the tree object of the left pane
    const PluginHost* plugins = nullptr;
    // Image id -> index in the tree image list, and image or type id -> index.
    const std::map<int, int>* imageIndexByImage = nullptr;
    const std::map<int, int>* imageIndexByType = nullptr;
    DocumentTypeLookup documentType;
    FolderRights* folderRights = nullptr;  // filled from the rows' "access"
    QWidget* window = nullptr;             // parent of the error box
    // Empties the session's document cache; every feed starts with it.
    std::function<void()> dropDocumentCache;
    // The saved connection the window logged in with: picks its tree state out
    // of the per-connection form earlier versions saved.
    QString connectionId;
};

class FolderTreeFeed {
public:
    void SetSources(FolderFeedSources sources) { m_sources = std::move(sources); }
    const FolderFeedSources& Sources() const { return m_sources; }

    // Reads the whole tree again and feeds the tree object, keeping the nodes
    // that were expanded and selected. Without a session the list is emptied
    // and nothing is asked. When the server refuses, the error box
    // "error_folders_get" shows its text and the list, the rights and the
    // view keep what they had.
    void LoadFolderTree();

    // "SetTreeData" and "PasteControls" to tree with the nodes the filter
    // lets through (every node for an empty filter). The filter is a comma
    // list of paths; "p.*" takes p and every path below it, "p.$" only p.
    void FillTree(BusHandle tree, const QString& filter) const;
    // The tree items FillTree hands over, in list order.
    TreeItemList FilteredItems(const QString& filter) const;

    // The folder kind of the node with that key; 0 for an unknown key.
    int GetFolderType(const DocumentKey& key) const;
    // A copy of the node; an empty node for an unknown key.
    FolderNode GetNode(const DocumentKey& key) const;
    // The node itself, valid until the next feed; null for an unknown key.
    const FolderNode* FindNode(const DocumentKey& key) const;
    bool IsKnownNode(const DocumentKey& key) const;
    // "SelectNodeById" to the tree object for every node with that path;
    // 1 when there was one, else 0.
    int SelectNodeByPath(const QString& path) const;
    // The first node (list order) with that path; the empty key when none.
    DocumentKey FindKeyByPath(const QString& path) const;
    // "GetGridIdByTreeId" / "SetGridIdByTreeId": 0 / nothing for an unknown node.
    int GetGridId(const DocumentKey& key) const;
    void SetGridId(const DocumentKey& key, int grid);

    const std::vector<FolderNode>& Folders() const { return m_folders; }
    const FolderIndex& Index() const { return m_index; }

    // Layout: expands the saved folders and answers the
    // node the tree then reports selected first (the window runs its
    // selection handler for it); nullopt when nothing was saved or selected.
    std::optional<DocumentKey> RestoreTreeState() const;
    // Destruction: saves the expanded server folders (the last window's stay).
    void SaveTreeState() const;

private:
    // False with the server's text in failure when the session refused.
    bool ReadServerRows(XmlElement& rows, int rootFlag, QString& failure) const;
    void AddPluginRoots(XmlElement& rows, int rootFlag) const;
    // What building the nodes reads and fills beside the GUI thread: the
    // feed's own copies, which nothing else touches meanwhile.
    struct BuildTargets {
        const std::map<int, int>* imageIndexByImage = nullptr;
        const std::map<int, int>* imageIndexByType = nullptr;
        FolderRights* folderRights = nullptr;
    };
    // serverRows: how many of the rows came from the server (plug-ins' rows
    // follow). Runs on any thread; the plug-ins and the window are asked on
    // the GUI thread.
    void BuildNodes(const XmlElement& rows, int rootFlag, int serverRows, const BuildTargets& targets,
                    Main::FolderList& into) const;

    // "SetTreeData" and "PasteControls" with items; their memory is kept for the next hand-over.
    void Hand(BusHandle tree, TreeItemList& items) const;

    FolderFeedSources m_sources;
    std::vector<FolderNode> m_folders;
    FolderIndex m_index;
    // The memory of the list before the last feed, emptied: the next feed
    // builds into it. A large tree read again then takes no fresh pages,
    // which the system would clear and map on every refresh.
    Main::FolderList m_spare;
    // The same for the items handed to a tree view (emptied after each hand-over).
    mutable TreeItemList m_handed;
};
