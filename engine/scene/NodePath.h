#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace velmora {

// A node's path from below its root ("Screen/Panel/OkButton"): what logs, the screen
// map and tests name a node by.
inline std::string NodePath(const Node* node) {
    std::string path;
    for (const Node* n = node; n && n->parent(); n = n->parent())
        path = path.empty() ? n->name() : n->name() + "/" + path;
    return path;
}

// Whether `node` is `ancestor` or lies anywhere below it.
inline bool IsWithin(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->parent())
        if (n == ancestor)
            return true;
    return false;
}

}  // namespace velmora
