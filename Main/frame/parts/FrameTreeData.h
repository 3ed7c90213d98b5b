#pragma once
// The window's folder tree for the tree views of its dialogs: "GetTreeData"
// hands out the folder nodes and the tree's picture list. GUI thread only.
#include "bus/TreeDataRequest.h"

class FolderTreeFeed;
class FrameCommandTable;

class FrameTreeData {
public:
    // The window's folder feed and the picture list of its tree, both its own.
    FrameTreeData(const FolderTreeFeed& feed, const TreeImageList& images) : m_feed(feed), m_images(images) {}

    // Fills the record: the nodes (when asked for), the pictures, the expanded
    // list emptied. 1, or 0 without a record.
    int Fill(TreeDataRequest* request) const;

    // Feeds the view the nodes the filter lets through; 1, or 0 without a
    // record or a view.
    int FillTree(const FillTreeRequest* request) const;

    // "GetTreeData", "FillTree".
    void Register(FrameCommandTable& table);

private:
    const FolderTreeFeed& m_feed;
    const TreeImageList& m_images;
};
