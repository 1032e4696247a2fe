#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace velmora {

class CanvasGroup;
class Image;
class ScrollRect;
class Text;

// The map's pictures by name: button states and each world's fog.
class LevelsSpritesManager {
  public:
    using Entry = std::pair<std::string, std::string>;  // name, picture
    std::vector<Entry> levelsButtonsSprites;
    std::vector<Entry> fogSprites;

    static const LevelsSpritesManager& Shared();
    std::optional<std::string> GetSprite(const std::string& name) const;
    std::optional<std::string> GetFogSprite(const std::string& name) const;
};

// The haze along the top of the map, in the colours of the world.
class StoryModeOverlayFog : public Behaviour {
  public:
    Image* image = nullptr;
    void SetWorldFog(int worldId);
};

// A cloud inside the map's scroll view that drifts at its own pace as the map scrolls.
class Clouds : public Behaviour {
  public:
    float offsetMultiplier = 0;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    Vec2 start_;
    ScrollRect* scroll_ = nullptr;
};

// The world caption ("World 12"), shown once per world.
class WorldInfoPanel : public Behaviour {
  public:
    Text* worldInfoText = nullptr;
    Image* worldInfoPanelImage = nullptr;
    CanvasGroup* group = nullptr;
    float fadeOutDelay = 1.5f;
    float fadeTime = 0.5f;

    // The caption in full view, then after the delay it fades and removes itself.
    void ShowThenFadeOut();

  private:
    TweenHandle fade_;
};

// The curtain of clouds that opens over the map when a world begins.
class UINewWorldTransition : public Behaviour {
  public:
    static constexpr const char* kTemplate = "UI_NewWorldTransition";
    static void RegisterTemplate();

    Image* colourImage = nullptr;
    Node* upperClouds = nullptr;
    Node* lowerClouds = nullptr;
    Text* worldNumberText = nullptr;
    Text* worldNameText = nullptr;
    float upperStart = 0, upperEnd = 0, lowerStart = 0, lowerEnd = 0;
    float delay = 0.25f;
    float duration = 1.5f;

    // Texts for the player's world (the progress number, not the world shown).
    void Setup(int currentWorld);
    // One step of the animation at p in 0..1 (the tween's setter).
    void Step(float p);

  protected:
    void Start() override;
};

}  // namespace velmora
