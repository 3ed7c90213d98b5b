#pragma once
// The fields of a delete request and the plug-in a key belongs to.
#include "bus/DocumentKey.h"
#include <QString>
#include <vector>

namespace Main {
// How a key names its plug-in in source: tree nodes and a plug-in's own
// objects carry the plug-in's index, the folders of the preview's link tabs
// (and the plug-in list containers) its number, the index plus 1.
enum class PluginSourceForm { Index, Number };
// The index of the loaded plug-in (of count) that key's source names; -1
// when it names none.
int PluginIndexOf(const DocumentKey& key, PluginSourceForm form, int count);

// A delete mode of the delete dialog as the request's fields.
struct DeleteRequestMode {
    int forGood = 1;   // value2: 1 for good, 0 into the recycle bin
    int htmlOnly = 0;  // context: 1 the published HTML file only
};
// "trashcan", "htmlfile", "permanent" (and anything else: for good).
DeleteRequestMode DeleteModeFields(const QString& mode);
// The ids of keys in their order, "17,18,20".
QString IdListText(const std::vector<DocumentKey>& keys);
}  // namespace Main
