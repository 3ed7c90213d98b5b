#pragma once
// Where each node of a folder tree goes, worked out in time linear in the
// number of nodes: its parent (by position in the list), or none for a root,
// and whether it lies within the depth the view shows.
#include <cstddef>
#include <vector>

namespace TreeShape {

// The deepest level the view shows (a root is level 0); a server's tree is
// never near it, a faulty or hostile one may be a chain of any depth.
inline constexpr int kMaxDepth = 1000;

struct Shape {
    std::vector<int> parent;  // by position: the parent's position, -1 for a root
    std::vector<bool> shown;  // false: deeper than the cap (so are its descendants)
    std::size_t hidden = 0;   // nodes not shown
};

// parentOf: each node's parent by position (-1: none in the list). A node
// whose parent is itself is a root; of the nodes of a loop, the last in the
// list becomes a root, as if the nodes were hung in list order and the one
// closing the loop could not be.
Shape Build(const std::vector<int>& parentOf, int maxDepth = kMaxDepth);

}  // namespace TreeShape
