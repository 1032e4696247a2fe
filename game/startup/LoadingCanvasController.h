#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace velmora {

class AsyncSceneLoad;
class Canvas;
class CanvasGroup;

// The one loading screen of the run: every change of scene fades it in over the
// current screen, builds the next scene behind it and fades it out once the new scene
// is up. Fades run in real time, so a paused game still changes scene.
class LoadingCanvasController : public Behaviour {
  public:
    static constexpr const char* kTemplate = "UI/LoadingCanvas";
    static constexpr int kSortingOrder = 1000;

    // The overlay of the run, or null before the first LoadScene.
    static LoadingCanvasController* Instance();
    // Changes to the named scene through the overlay, creating the overlay on first
    // use; without one (no world, no template) the scene is loaded directly.
    static void LoadScene(std::string_view sceneName);
    // Registers the overlay's template unless it is registered already.
    static void RegisterTemplate();

    Canvas* canvas = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    float fadeAnimationTime = 0.6f;
    std::string sceneName;

    // A change of scene is under way (the overlay is up or fading).
    bool Busy() const;

  protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

  private:
    void ChangeScene(std::string_view name);
    void OnFadedIn();
    void OnActiveSceneChanged(const std::string& previous, const std::string& current);
    void FadeOut();
    void OnFadedOut();

    bool duplicate_ = false;
    // The new scene is up; the overlay waits or fades out.
    bool fadingOut_ = false;
    std::shared_ptr<AsyncSceneLoad> loading_;
    Subscription sceneChanged_;
    TweenHandle fade_;
    Node* spinner_ = nullptr;
};

}  // namespace velmora
