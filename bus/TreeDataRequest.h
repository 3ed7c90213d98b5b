#pragma once
// "GetTreeData" to a connection window: the record a dialog hands over to get
// the window's folder tree for a tree view of its own.
//   in:  payload = TreeDataRequest*
//   out: value 1 when the record was filled, 0 without a record.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "bus/TreeRecords.h"
#include <QString>
#include <cstddef>

struct TreeDataRequest {
    // Replaced by the window's folder nodes, in list order, when set.
    TreeItemList* items = nullptr;
    // Set by the window: its 16 by 16 picture list, which it keeps (the
    // pictures a "SetImageList" hands to a tree view).
    const TreeImageList* images = nullptr;
    // Emptied by the window.
    DocumentKeyList expanded;
};
static_assert(offsetof(TreeDataRequest, items) == 0);
static_assert(offsetof(TreeDataRequest, images) == sizeof(void*));
static_assert(offsetof(TreeDataRequest, expanded) == 2 * sizeof(void*));
static_assert(sizeof(void*) != 8 || sizeof(TreeDataRequest) == 40, "TreeDataRequest layout on 64-bit");

// "FillTree" to a connection window: it feeds a tree view of the sender with
// its folder nodes ("SetTreeData", then "PasteControls"), only those the
// filter lets through.
//   in:  payload = FillTreeRequest*
//   out: value 1 when the view was fed, 0 without a record or a view.
struct FillTreeRequest {
    BusHandle tree = 0;
    // A comma list of paths: "p.*" takes p and every path below it, "p.$"
    // only p; empty: every folder.
    QString filter;
};
