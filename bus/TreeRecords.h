#pragma once
// Records that owners hand to a "Tree" view by pointer: the node record of
// "SetTreeData" (TreeItem.h), the image list of "SetImageList" and the tabs of
// "SetSplitterData". The sender keeps each object; the view copies the nodes
// and tabs and keeps the image list by reference.
#include "bus/TreeItem.h"
#include <QList>
#include <QPixmap>
#include <QString>
#include <vector>

// "SetImageList": the owner's pictures, indexed by TreeItem::image.
using TreeImageList = QList<QPixmap>;

// "SetSplitterData": the tabs below a tree made through "GetRuntimeClassSplitter".
struct TreeSplitterTab {
    QString text;
    QPixmap bitmap;
};
using TreeSplitterData = std::vector<TreeSplitterTab>;
