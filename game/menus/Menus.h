#pragma once

#include <functional>

namespace velmora {

class Node;
class NickController;
class OptionsController;
class UI_Ranking;
class UIPickAvatarPanel;

// The menus' ways in, for the screens that open them.
namespace Menus {

// Registers every menu design by name: "UI_NickPanel", "UI_PickAvatarPanel",
// "UI_Ranking", "UI_Options", "UI_RateAppPanel", "UI_ProfileView" and their parts.
void RegisterTemplates();

OptionsController* OpenOptions(Node& parent);
UI_Ranking* OpenRanking(Node& parent);
UIPickAvatarPanel* OpenAvatarPicker(Node& parent);
NickController* ShowNickPanel(Node& parent, bool withClose, std::function<void()> continuation);
// The face, nick and money strip of the menu overlay, following the record live.
Node* AddProfileView(Node& parent);

}  // namespace Menus
}  // namespace velmora
