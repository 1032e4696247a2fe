#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "game/common/GameType.h"
#include "game/story_progress/ProgressManager.h"

namespace velmora {

class CanvasGroup;
class Image;
class Text;

// The sign beside a mini-boss button: the city's name (Polish only) and the games won.
class SignController : public Behaviour {
  public:
    static constexpr const char* kShortName = "Prefabs/SignWithShortName";
    static constexpr const char* kLongName = "Prefabs/SignWithLongName";
    static constexpr const char* kWithoutName = "Prefabs/SignWithoutName";
    static void RegisterTemplates();

    Text* nameText = nullptr;
    Text* valueText = nullptr;
    Vec2 offset{0, 35};

    // Puts the sign on one side of its button; on the right it is mirrored, its texts
    // mirrored back so they read normally.
    void SetSideOfSignAndPosition(bool signOnLeftSide, Node& button);
};

// A level on the world map. Its state comes from the story progress when it wakes:
// only the current level glows and takes touches.
class LevelButton : public Behaviour {
  public:
    int levelId = 0;
    int levelTransitions = 0;
    std::string lockedSprite, activeSprite, completedSprite;
    int maxTransitions = 0;
    Image* buttonImage = nullptr;
    Image* glowImage = nullptr;
    LevelProgress progress = LevelProgress::Locked;
    CanvasGroup* canvasGroup = nullptr;

    virtual LevelType GetLevelType() const = 0;
    LevelProgress GetLevelProgress() const { return progress; }
    int GetLevelId() const { return levelId; }
    int GetLevelTransitions() const { return levelTransitions; }
    int GetCurrentRoundInLevelButton() const { return levelTransitions; }
    int GetRound() const { return levelTransitions; }

    // Works the state out again from the progress (the map's "show the world again").
    void Refresh();

  protected:
    void Awake() override;
    virtual void PutUpSign() {}

  private:
    void OnPressed();
    Subscription click_;
};

class LevelButtonNormal : public LevelButton {
  public:
    LevelType GetLevelType() const override { return LevelType::Normal; }
};

class LevelButtonMiniBoss : public LevelButton {
  public:
    LevelType GetLevelType() const override { return LevelType::MiniBoss; }
    bool signOnLeftSide = true;
    SignController* sign() const { return sign_.Get(); }

  protected:
    void PutUpSign() override;

  private:
    WeakRef<SignController> sign_;
};

class LevelButtonBoss : public LevelButton {
  public:
    LevelType GetLevelType() const override { return LevelType::Boss; }
};

}  // namespace velmora
