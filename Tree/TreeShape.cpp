#include "Tree/TreeShape.h"
#include <algorithm>

namespace TreeShape {

Shape Build(const std::vector<int>& parentOf, int maxDepth)
{
    const int n = int(parentOf.size());
    Shape s;
    s.parent.assign(parentOf.begin(), parentOf.end());
    for (int i = 0; i < n; ++i)
        if (s.parent[i] < 0 || s.parent[i] >= n || s.parent[i] == i) s.parent[i] = -1;

    // Loops: each walk up from a node not yet seen ends at a root, at a node
    // an earlier walk finished, or at a node of its own path (a loop).
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(size_t(n), Unseen);
    std::vector<int> path;
    for (int i = 0; i < n; ++i) {
        if (state[size_t(i)] != Unseen) continue;
        path.clear();
        int j = i;
        while (j >= 0 && state[size_t(j)] == Unseen) {
            state[size_t(j)] = OnPath;
            path.push_back(j);
            j = s.parent[size_t(j)];
        }
        if (j >= 0 && state[size_t(j)] == OnPath) {
            const auto from = std::find(path.begin(), path.end(), j);
            s.parent[size_t(*std::max_element(from, path.end()))] = -1;
        }
        for (int k : path) state[size_t(k)] = Done;
    }

    // Depths, each node's found once from its parent's.
    std::vector<int> depth(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        path.clear();
        int j = i;
        while (j >= 0 && depth[size_t(j)] < 0) {
            path.push_back(j);
            j = s.parent[size_t(j)];
        }
        int d = j >= 0 ? depth[size_t(j)] : -1;
        for (auto k = path.rbegin(); k != path.rend(); ++k) depth[size_t(*k)] = ++d;
    }
    s.shown.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        s.shown[size_t(i)] = depth[size_t(i)] <= maxDepth;
        if (!s.shown[size_t(i)]) ++s.hidden;
    }
    return s;
}

}  // namespace TreeShape
