#include "Main/model/InsertRules.h"
#include <algorithm>

namespace {
constexpr int kCreateRight = 0x10;
constexpr int kDeleteFolderRight = 0x2000;
constexpr int kActionCreateDocument = 3;
constexpr int kActionCreateFolder = 7;
constexpr int kActionDeleteFolder = 10;

std::vector<int> Known(const std::vector<int>& ids, const DocumentTypeMap& types)
{
    std::vector<int> kept;
    for (int id : ids)
        if (types.count(id)) kept.push_back(id);
    return kept;
}

bool Holds(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
}  // namespace

int Main::InsertType(const FolderNode* node, const DocumentTypeMap& types, bool wantContainer)
{
    if (!node) return 1;
    const auto type = types.find(node->type);
    const std::vector<int> nodeList = Known(std::vector<int>(node->subtypes.begin(), node->subtypes.end()), types);
    const std::vector<int> typeList = type != types.end() ? Known(type->second.subtypes, types) : std::vector<int>();
    const auto positive = [](int id) { return id < 0 ? 1 : id; };

    if (wantContainer) {
        for (int id : nodeList.empty() ? typeList : nodeList) {
            const auto t = types.find(id);
            if (t == types.end() || t->second.subtypes.empty()) continue;
            if (id == -1) break;
            return positive(id);
        }
    }
    if (nodeList.empty()) {
        if (typeList.empty()) return 1;
        const int preferred = type->second.defaultSubtype;
        return positive(Holds(typeList, preferred) ? preferred : typeList.front());
    }
    return positive(Holds(nodeList, node->defaultSubtype) ? node->defaultSubtype : nodeList.front());
}

bool Main::FolderAllows(int serverVersion, const FolderRights& rights, const DocumentKey& folder, int action)
{
    if (serverVersion < 100 || folder.source != -1) return true;
    int flag = 0;
    if (action == kActionCreateDocument || action == kActionCreateFolder) flag = kCreateRight;
    if (action == kActionDeleteFolder) flag = kDeleteFolderRight;
    if (flag == 0) return false;  // an action nobody grants
    const auto r = rights.find(folder);
    return r != rights.end() && (r->second & flag) != 0;
}

std::vector<int> Main::InsertTypeList(const FolderNode* node, const DocumentTypeMap& types, int defaultType)
{
    std::vector<int> list;
    if (node) {
        if (!node->subtypes.isEmpty()) {
            list.assign(node->subtypes.begin(), node->subtypes.end());
        } else if (const auto t = types.find(node->type); t != types.end()) {
            list = t->second.subtypes;
        }
    }
    std::stable_partition(list.begin(), list.end(), [defaultType](int id) { return id == defaultType; });
    return list;
}

DocumentTypeMap Main::TypeChoiceOf(const DocumentTypeMap& types, const std::vector<int>& ids)
{
    DocumentTypeMap choice;
    for (int id : ids)
        if (const auto t = types.find(id); t != types.end()) choice.insert(*t);
    return choice;
}

Main::FolderTypeChoice Main::TypeChoiceOfFolder(const FolderNode* node, const DocumentTypeMap& types, bool everyType)
{
    FolderTypeChoice choice;
    if (everyType) {
        choice.types = types;
    } else if (node) {
        std::vector<int> ids(node->subtypes.begin(), node->subtypes.end());
        if (!ids.empty()) {
            choice.preselected = node->defaultSubtype;
        } else if (const auto t = types.find(node->type); t != types.end()) {
            ids = t->second.subtypes;
            choice.preselected = t->second.defaultSubtype;
        }
        choice.types = TypeChoiceOf(types, ids);
    }
    return choice;
}
