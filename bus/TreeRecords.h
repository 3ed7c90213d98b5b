#pragma once
// Records that owners hand to a "Tree" view by pointer: the node record of
// "SetTreeData", the image list of "SetImageList" and the tabs of
// "SetSplitterData". The sender keeps each object; the view copies the nodes
// and tabs and keeps the image list by reference.
#include "bus/DocumentKey.h"
#include <QList>
#include <QPixmap>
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

// "SetImageList": the owner's pictures, indexed by TreeItem::image.
using TreeImageList = QList<QPixmap>;

// "SetSplitterData": the tabs below a tree made through "GetRuntimeClassSplitter".
struct TreeSplitterTab {
    QString text;
    QPixmap bitmap;
};
using TreeSplitterData = std::vector<TreeSplitterTab>;
