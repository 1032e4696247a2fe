/*
 * Keeps one program-wide table from name to builder function and runs the matching builder when a
 * node tree is asked for, so a builder must be registered before its name is requested.
 */
#include "engine/scene/Templates.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace velmora {
namespace {
// Built on first use, so registration works even during static initialization. std::less<> allows
// lookup by string_view.
std::map<std::string, Templates::Builder, std::less<>>& Registry() {
    static std::map<std::string, Templates::Builder, std::less<>> registry;
    return registry;
}
}  // namespace

void Templates::Register(std::string name, Builder builder) {
    // A second registration under the same name replaces the first.
    Registry()[std::move(name)] = std::move(builder);
}

bool Templates::Has(std::string_view name) {
    return Registry().find(name) != Registry().end();
}

Node* Templates::Create(std::string_view name, Node& parent) {
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        Log::Error("Template not found: " + std::string(name));
        return nullptr;
    }
    return it->second(parent);
}

std::vector<std::string> Templates::Names() {
    std::vector<std::string> names;
    for (auto& [n, b] : Registry())
        names.push_back(n);
    return names;
}

void Templates::Unregister(std::string_view name) {
    auto it = Registry().find(name);
    if (it != Registry().end())
        Registry().erase(it);
}

}  // namespace velmora
