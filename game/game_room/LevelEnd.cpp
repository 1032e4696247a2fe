/*
 * Reacts to the engine's level-completed hook: it works out the winner, books progress and money,
 * reports the result, then shows the summary panel after a delay. The panel's buttons come back as
 * events that load the next scene. The result is read from the player on turn, so the hook must
 * fire before the turn moves on. Services are looked up when needed and skipped when absent, and
 * the std::function members replace them where set.
 */
#include "game/game_room/LevelEnd.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/scene/World.h"
#include "game/common/Events.h"
#include "game/game_room/GameEndPermissions.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomSetup.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/player_state/Wallet.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkMessages.h"
#include "game/story_progress/ProgressManager.h"

namespace velmora {
namespace {

using UI::Summary::SummaryData;
using UI::Summary::SummarySpawnData;

// The body that releases a finished friends game.
struct NetworkUnmarkFriendsGame : NetworkJson {
    std::int32_t room_id = 0;

    template <typename V>
    void Fields(V& v) {
        // The shared fields are visited first, then the one this request adds.
        NetworkJson::Fields(v);
        v("room_id", room_id);
    }
};

// Without a user record or globals the body keeps its defaults and is still sent; a missing
// network manager stops the request.
void QueueUnmark(int roomId) {
    HttpNetworkManager* network = HttpNetworkManager::Instance();
    if (!network)
        return;
    NetworkUnmarkFriendsGame body;
    if (UserPreferences* prefs = UserPreferences::Instance())
        body.google_id = prefs->playerData.userId;
    if (Globals* g = Globals::Instance())
        body.ios = g->ios ? 1 : 0;
    body.room_id = roomId;
    network->HttpRequest(HttpRequest(HttpRequestType::UnmarkFriendsGame, ToGeneralJson(body)));
}

}  // namespace

void GameRoomLevelEnd::Awake() {
    Connect();
}

// A second try for the case where the engine component was added to the node after this one woke;
// once connected, Connect returns at once.
void GameRoomLevelEnd::Start() {
    Connect();
}

void GameRoomLevelEnd::Connect() {
    if (engine_)
        return;
    engine_ = node()->GetComponent<GameRoomController>();
    if (!engine_)
        return;
    engine_->levelCompletedHandler = Bind(this, &GameRoomLevelEnd::OnLevelCompleted);
}

void GameRoomLevelEnd::OnEnable() {
    // Continuing from a finished friends game also releases it on the server.
    continueSubscription_ = Events::UI::SummaryPanelContinue.Subscribe(Bind(this, [this] {
        // RemoveGameRoom reads the engine and the room record after the load was asked for, so the
        // load must not tear the scene down before it returns.
        LoadNextLevel();
        RemoveGameRoom();
    }));
    restartSubscription_ =
        Events::UI::SummaryPanelRestart.Subscribe(Bind(this, &GameRoomLevelEnd::Replay));
}

void GameRoomLevelEnd::OnDisable() {
    continueSubscription_.Reset();
    restartSubscription_.Reset();
}

GameRoomSetup* GameRoomLevelEnd::Setup() const {
    return node()->GetComponent<GameRoomSetup>();
}

ProgressManager* GameRoomLevelEnd::Progress() {
    return ProgressManager::Current();
}

std::pair<bool, SummaryData> GameRoomLevelEnd::GetGameSummary() const {
    SummaryData data;
    if (!engine_)
        return {false, data};
    InGamePlayerLocal* current = engine_->CurrentPlayer();
    if (!current)
        return {false, data};
    data.avatar = current->Avatar();
    data.frameColor = current->FrameType();
    // In hot seat the one who solved holds the device.
    data.solvedByYou = !current->IsBot() || engine_->GetGameInfo().gameType == GameType::HOT_SEAT;
    switch (engine_->GetGameInfo().gameType) {
        case GameType::SINGLEPLAYER: {
            data.name = current->PlayerName();
            data.winAmount = current->Money();
            const int bonus = Globals::Instance() ? Globals::Instance()->additionalWinMoney : 300;
            // Added in 64 bits and capped, so 2147483600 plus 300 gives 2147483647 instead of
            // overflowing; 1200 plus 300 gives 1500.
            data.totalWin = static_cast<int>(
                std::min<long long>(static_cast<long long>(current->Money()) + bonus,
                                    std::numeric_limits<std::int32_t>::max()));
            return {!current->IsBot(), data};
        }
        case GameType::HOT_SEAT:
            // Whoever solves in hot seat counts as the winner, and no amounts are filled in.
            return {true, data};
        case GameType::MULTIPLAYER_FAST_GAME:
        case GameType::MULTIPLAYER_FACEBOOK: {
            data.name = current->PlayerName();
            // The board is solved only by the move of the player on turn. When that is
            // the one seat played on this device, the win is ours now; the room record
            // names the winner only at its next refresh.
            if (!current->IsBot())
                return {true, data};
            const GameRoomSetup* setup = Setup();
            const auto& room = setup ? setup->networkRoomData : std::nullopt;
            // The solver is not played here, so the record decides: with a winner on turn 2 and
            // user_turn 2 the win is ours, and without a record or a winner it is a loss.
            const bool won = room && room->winner && room->winner->turn == room->user_turn;
            return {won, data};
        }
    }
    return {false, data};
}

void GameRoomLevelEnd::OnLevelCompleted() {
    if (!engine_)
        return;
    auto [won, data] = GetGameSummary();
    won_ = won;
    Globals* globals = Globals::Instance();
    // The menu's level data takes precedence over the engine's game info for the type that
    // progress is booked under.
    const LevelType levelType = globals && globals->levelData ? globals->levelData->LevelType()
                                                              : engine_->GetGameInfo().levelType;
    if (won) {
        if (ProgressManager* progress = Progress())
            progress->IncrementLevelProgress(levelType);
        if (addMoney)
            addMoney(data.totalWin);
        else
            Wallet::AddMoney(data.totalWin);
    }

    if (const GameRoomSetup* setup = Setup())
        Analytics::Service().ProgressionEvent(
            won ? ProgressionStatus::Complete : ProgressionStatus::Fail, setup->progression01,
            setup->progression02);

    SummarySpawnData spawnData{engine_->GetGameInfo().gameType, won, data};
    StartRoutine(ShowSummary(spawnData, won ? GameRoomController::AFTER_WIN_DELAY
                                            : GameRoomController::AFTER_LOSE_DELAY));

    // Saving comes after progress and money are booked, so changes they make to the preferences
    // are written too.
    if (UserPreferences* prefs = UserPreferences::Instance())
        prefs->Save();
    GameEndPermissions::HandlePanels();
}

// Parameters are taken by value because the routine goes on after OnLevelCompleted has returned
// and its locals are gone.
Routine GameRoomLevelEnd::ShowSummary(SummarySpawnData spawnData, float delay) {
    co_await WaitSeconds{delay};
    InterfaceFactory::Shared().CreateSummaryPanel(spawnData);
    if (engine_) {
        // Set after the delay, not when the level is solved; RemoveGameRoom does nothing until
        // then.
        levelCompleted_ = true;
        if (IGameRoomBottomPanel* panel = engine_->BottomPanel())
            panel->HideMessage();
    }
}

void GameRoomLevelEnd::LoadScene(std::string_view name) {
    if (loadScene) {
        loadScene(name);
        return;
    }
    if (World* world = World::Current())
        world->LoadScene(name);
}

void GameRoomLevelEnd::LoadNextLevel() {
    // Only a story level has a next round; the other modes go back to their menus.
    const bool story = engine_ && engine_->GetGameInfo().gameType == GameType::SINGLEPLAYER;
    UserPreferences* prefs = UserPreferences::Instance();
    // At a currentLevelTransition of 0 the story goes back to the menu; at 1 or more the game room
    // scene is loaded again for another round.
    if (!story || !prefs || prefs->playerData.currentLevelTransition <= 0) {
        ReturnToMenu();
        return;
    }
    LoadScene(kGameRoomScene);
}

void GameRoomLevelEnd::Replay() {
    LoadScene(kGameRoomScene);
}

void GameRoomLevelEnd::ReturnToMenu() {
    LoadScene(kMainMenuScene);
}

void GameRoomLevelEnd::RemoveGameRoom() {
    // Only a friends game whose summary has been shown is released; other calls return without a
    // request.
    if (!engine_ || engine_->GetGameInfo().gameType != GameType::MULTIPLAYER_FACEBOOK ||
        !levelCompleted_)
        return;
    const GameRoomSetup* setup = Setup();
    if (!setup || !setup->networkRoomData)
        return;
    const int roomId = setup->networkRoomData->room_id;
    if (unmarkFriendsGame)
        unmarkFriendsGame(roomId);
    else
        QueueUnmark(roomId);
}

}  // namespace velmora
