#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/Node.h"
#include "game/startup/BackManager.h"

namespace velmora {

class LevelButton;
class ScrollRect;
class StoryModeOverlayFog;
class WorldInfoPanel;
struct WorldMap;

// The story-mode world map: the world the player stands in, its level buttons, the
// world-opening curtain and caption, and the way into the game room. Back on the map
// leaves the game, after saving.
class StoryModeController : public Behaviour, public IBackAction {
  public:
    static constexpr const char* kWorldNode = "World";

    LevelButton* itsLevelButton = nullptr;
    Node* mapContent = nullptr;
    ScrollRect* scroll = nullptr;
    StoryModeOverlayFog* fog = nullptr;
    WorldInfoPanel* worldInfoPanel = nullptr;
    // Where the world-opening curtain goes (over the overlay).
    Node* panelsParent = nullptr;
    int currentWorldIndex = 1;

    void OnLevelButtonPressed(LevelButton* button);
    bool IsLevelUnlocked() const;
    void SetWorldInfoPanelText();
    void FadeOutWorldInfoPanel();
    // Builds the world's map again from the progress.
    void LoadWorldOnMap();
    void OnBackAction() override;

    // The displayed world, after repairing the progress.
    static int DisplayedWorld();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void BuildWorld(const WorldMap& map);
    std::vector<WeakRef<Node>> tiles_;
};

}  // namespace velmora
