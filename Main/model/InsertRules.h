#pragma once
// Where a new object goes: the types it may have and the type it gets in a
// folder, and whether the user's rights on the folder allow making it (or
// deleting the folder).
#include "bus/DocumentKey.h"
#include "Main/model/server/ServerRecords.h"
#include "Main/model/tree/FolderNode.h"
#include <optional>
#include <vector>

namespace Main {
// The type a new object in folder node gets (node null: a folder the window
// does not know, which gets a plain document). Ids unknown to types are
// dropped from both the node's and its type's lists first. wantContainer:
// the first listed type that may itself hold documents, when there is one.
int InsertType(const FolderNode* node, const DocumentTypeMap& types, bool wantContainer);
// Whether the user may create a document (action 3) or a folder (action 7)
// in folder, both needing flag 0x10 on it, or delete the folder itself
// (action 10, flag 0x2000); no other action is granted. Servers below 100
// and plug-in folders allow every action.
bool FolderAllows(int serverVersion, const FolderRights& rights, const DocumentKey& folder, int action);
// The types a new document in the folder node may have, for the insert
// submenu: the node's own list, else its type's list, else none; every
// entry equal to defaultType moved to the front, the others keeping their
// order.
std::vector<int> InsertTypeList(const FolderNode* node, const DocumentTypeMap& types, int defaultType);
// The types of ids that exist in types, for a type choice.
DocumentTypeMap TypeChoiceOf(const DocumentTypeMap& types, const std::vector<int>& ids);
// The types a document in the folder node may be given, as the type
// chooser offers them: every type with everyType (Shift held), else the
// node's own list, else its type's list, of the types that exist; none for
// a folder the window does not know. preselected is the default of the
// list offered, when one of the folder's lists was.
struct FolderTypeChoice {
    DocumentTypeMap types;
    std::optional<int> preselected;
};
FolderTypeChoice TypeChoiceOfFolder(const FolderNode* node, const DocumentTypeMap& types, bool everyType);
}  // namespace Main
