#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Node.h"

namespace velmora {

class Button;
class ServerCommunication;
class ToggleButton;
class UI_MainMenuMultiplayerPanel;
class World;

// The buttons over the world map: options and ranking, the player's face, nick and
// money between them, and the toggle between the story map and the multiplayer page.
// The map's music plays while the overlay is there.
class UIStoryModeOverlayController : public Behaviour {
  public:
    ServerCommunication* communication = nullptr;
    Node* storyPage = nullptr;
    UI_MainMenuMultiplayerPanel* multiplayerPage = nullptr;
    ToggleButton* storyToggle = nullptr;
    ToggleButton* multiplayerToggle = nullptr;

    void OnOptionsButton();
    void OnRankingButton();
    void ShowStoryPage();
    void ShowMultiplayerPage();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    Subscription options_, ranking_;
};

// The scene "MainMenu": the story-mode world map with its overlay, and the multiplayer
// page that slides in over the map.
//
//   MainMenu                 canvas
//     StoryModePage          the map (StoryModeController)
//       MapScrollView        Content (the world: picture and Level_0 .. Level_24), clouds
//       Fog, WorldInfoPanel
//     MultiplayerPage          UI_MainMenuMultiplayerPanel (off screen to the right)
//     Overlay                OptionsButton, UI_ProfileView, RankingButton,
//                            PageToggle/{Story,Multiplayer}Button, the menus' panels
//   Panels                   the world-opening curtain and the menus' panels
namespace MainMenuScene {
void Build(Node& root);
void Register(World& world);
}  // namespace MainMenuScene

}  // namespace velmora
