#pragma once

#include <string_view>

namespace velmora::SceneNames {

// The game's three scenes; every change between them goes through the loading screen.
inline constexpr std::string_view kLoadingScene = "LoadingScene";
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kGameRoom = "GameRoom";

}  // namespace velmora::SceneNames
