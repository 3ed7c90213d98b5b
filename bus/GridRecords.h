#pragma once
// The records of a grid view (GridCells.h) with the image lists of columns.
#include "bus/GridCells.h"
#include <QList>
#include <QPixmap>
#include <cstdint>
#include <unordered_map>

// An image list: the images of one column (or shared by several), indexed by
// GridCell::imageIndex. The grid never copies one: whoever hands it over keeps
// it alive while the grid shows it.
using GridImageList = QList<QPixmap>;

struct ColumnImageList {
    GridImageList* list = nullptr;
    std::int32_t width = 0;   // the size the grid draws comes from ColumnDef,
    std::int32_t height = 0;  // these two travel along unused
};
using ColumnImageListMap = std::unordered_map<std::int32_t, ColumnImageList>;
