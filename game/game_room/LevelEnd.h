#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/scene/Node.h"
#include "game/game_room/SummaryPanel.h"

namespace velmora {

class GameRoomController;
class GameRoomSetup;
class ProgressManager;

// The end of a level: who won, the winnings and the story progress, the analytics
// result, the summary panel and what its buttons lead to. Sits beside the
// GameRoomController and takes its level-completed hook when it wakes.
class GameRoomLevelEnd : public Behaviour {
  public:
    static constexpr const char* kMainMenuScene = "MainMenu";
    static constexpr const char* kGameRoomScene = "GameRoom";

    // Parts the end of a level reaches; unset ones take the run's services.
    // Money into the player's wallet; Wallet::AddMoney unless set.
    std::function<void(int)> addMoney;
    // Scene loads (the loading screen's when there is one).
    std::function<void(std::string_view)> loadScene;
    // Releases a finished friends game on the server; the answer is not awaited.
    std::function<void(int roomId)> unmarkFriendsGame;

    // Steps 2.. of the end of a level; the engine has cleared the bottom panel.
    void OnLevelCompleted();
    std::pair<bool, UI::Summary::SummaryData> GetGameSummary() const;

    void LoadNextLevel();
    void Replay();
    void ReturnToMenu();
    void RemoveGameRoom();

    // The story progress of the run, created on first use over the player record.
    static ProgressManager* Progress();

    GameRoomController* Engine() const { return engine_; }
    // Whether the level's result reported a win (valid once the level is over).
    bool Won() const { return won_; }
    // The summary panel is up: the level is over for the player too.
    bool LevelCompleted() const { return levelCompleted_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Connect();
    Routine ShowSummary(UI::Summary::SummarySpawnData spawnData, float delay);
    void LoadScene(std::string_view name);
    GameRoomSetup* Setup() const;

    GameRoomController* engine_ = nullptr;
    Subscription continueSubscription_;
    Subscription restartSubscription_;
    bool won_ = false;
    bool levelCompleted_ = false;
};

}  // namespace velmora
