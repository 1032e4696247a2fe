#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class Node;

// Screen parts made by name ("UI_Wheel", "SentenceLetter"). A builder creates its
// node tree under `parent` and returns the top node. Game code registers builders at
// start; the SDL and headless back-ends share them.
class Templates {
  public:
    using Builder = std::function<Node*(Node& parent)>;

    static void Register(std::string name, Builder builder);
    static bool Has(std::string_view name);
    // Null and one error line when no builder has that name.
    static Node* Create(std::string_view name, Node& parent);
    static std::vector<std::string> Names();
    static void Unregister(std::string_view name);
};

}  // namespace velmora
