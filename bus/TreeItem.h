#pragma once
// The node record of "SetTreeData" that owners hand to a "Tree" view by
// pointer (TreeRecords.h has the records with pictures). The view copies the
// nodes. Without pictures, so that records built on it need no GUI library.
#include "bus/DocumentKey.h"
#include <QString>
#include <cstdint>
#include <vector>

struct TreeItem {
    DocumentKey parent;              // a key (all six words) no node has makes the node a root
    DocumentKey key;                 // all six words tell nodes apart
    std::int32_t data = 0;           // carried along, not read by the view
    std::int32_t image = 0;          // index into the image list
    std::int32_t selectedImage = 0;  // index shown while the node is selected
    QString name;                    // the shown text
    QString text;                    // carried along, not read by the view
    std::int32_t data2 = 0;          // carried along, not read by the view
};
using TreeItemList = std::vector<TreeItem>;
