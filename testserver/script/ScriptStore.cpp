#include "testserver/script/ScriptStore.h"
#include <algorithm>
#include <unordered_set>

namespace TestServer::Script {

std::optional<ObjectId> ScriptStore::FindByPath(const QString& path) const
{
    // Pre-order walk without recursion; each object is looked at once, so a
    // store whose child lists form a cycle still ends.
    std::vector<ObjectId> stack = Children(0);
    std::reverse(stack.begin(), stack.end());
    std::unordered_set<ObjectId> seen;
    while (!stack.empty()) {
        const ObjectId id = stack.back();
        stack.pop_back();
        if (!seen.insert(id).second) continue;
        if (Field(id, QStringLiteral("_path")) == path) return id;
        const std::vector<ObjectId> kids = Children(id);
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return std::nullopt;
}

}  // namespace TestServer::Script
