#pragma once
// The four tabs below a connection window's folder tree: the content, the
// content templates, the design templates and the recycle bin, each a
// translated text with a small picture of our own.
#include "bus/TreeRecords.h"

namespace Main {
// The tabs in their order; texts translated through "System".
TreeSplitterData BuildSplitterData();
// The picture of tab i (0 to 3), 16 x 16.
QPixmap TreeTabPicture(int i);
}  // namespace Main
