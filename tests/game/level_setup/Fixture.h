#pragma once
// A game room as the scene builds it, with the level set-up beside the engine, on a
// fresh persistent folder and a recording analytics service.

#include <memory>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/platform/Analytics.h"
#include "game/content/Question.h"
#include "game/game_room/GameRoomSetup.h"
#include "game/game_room/LevelData.h"
#include "game/game_room/LevelEnd.h"
#include "game/game_room/RoomStandIns.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "support/TestApp.h"

namespace velmora::test {

struct ProgressionEventRecord {
    ProgressionStatus status;
    std::string name01, name02;
    bool operator==(const ProgressionEventRecord&) const = default;
};

class RecordingAnalytics final : public IAnalytics {
  public:
    explicit RecordingAnalytics(std::vector<ProgressionEventRecord>* into) : into_(into) {}
    void DesignEvent(std::string_view, std::optional<float>) override {}
    void ProgressionEvent(ProgressionStatus status, std::string_view a,
                          std::string_view b) override {
        into_->push_back({status, std::string(a), std::string(b)});
    }

  private:
    std::vector<ProgressionEventRecord>* into_;
};

class LevelFixture {
  public:
    LevelFixture() : oldPersistent_(PersistentData::Path()) {
        PersistentData::SetPath(persistent_.path());
        Settings::Reload();
        Analytics::Install(std::make_unique<RecordingAnalytics>(&events));
    }
    ~LevelFixture() {
        Analytics::Install(nullptr);
        PersistentData::SetPath(oldPersistent_);
        Settings::Reload();
    }

    // Stores the description and builds the room, switched off, with its set-up; the
    // components wake when the test calls Wake(). A fixed question unless empty.
    GameRoomSetup* Make(std::shared_ptr<ILevelData> d, std::string question = "Banana bread",
                        std::string hint = "Food") {
        Globals::Instance()->levelData = std::move(d);
        node = app.root().AddChild("GameRoom");
        node->SetActive(false);
        node->AddChild("Players");
        board = SentencePanelController::Build(*node);
        board->SetAlphabet(EnglishVowels(), EnglishConsonants());
        wheel.pieces = AuthoredWheelPieces();
        engine_ = node->AddComponent<GameRoomController>();
        engine_->SetWheel(&wheel);
        engine_->SetBottomPanel(&panel);
        engine_->SetWallet(&wallet);
        setup = node->AddComponent<GameRoomSetup>();
        levelEnd = node->AddComponent<GameRoomLevelEnd>();
        levelEnd->loadScene = [this](std::string_view scene) { scenes.emplace_back(scene); };
        levelEnd->unmarkFriendsGame = [this](int roomId) { unmarked.push_back(roomId); };
        if (!question.empty()) {
            Question fixed(1, std::move(question), std::move(hint));
            setup->questionSource = [fixed](const ILevelData&) { return fixed; };
        }
        return setup;
    }
    // The room wakes (the level is loaded) and, with `firstFrame`, plays its first frame
    // (the players are seated, the first turn starts).
    void Wake(bool firstFrame = true) {
        node->SetActive(true);
        if (firstFrame)
            app.StepFrame();
    }
    InGamePlayerLocal* Seat(size_t i) { return engine().InGamePlayers().at(i).get(); }
    // Types every hidden tile right on the solving keyboard and accepts.
    void SolveAsHuman() {
        engine().OnClickSolveButton();
        board->FindFirstFreeSlotToSolveSentence();
        for (auto* tile : board->slotsWithChar)
            if (!tile->isGuessed)
                board->SetSolvingCharacter(tile->character);
        if (panel.onSolveAccept)
            panel.onSolveAccept();
    }

    GameRoomController& engine() { return *engine_; }
    PlayerData& record() { return UserPreferences::Instance()->playerData; }

    LogCapture log;
    TempDir persistent_;
    std::filesystem::path oldPersistent_;
    std::vector<ProgressionEventRecord> events;
    // The room's stand-ins outlive the world that holds the room.
    RecordingBottomPanel panel;
    ScriptedWheel wheel;
    CountingWallet wallet;
    TestApp app{1.0 / 60.0, 7};
    std::unique_ptr<LanguageController> language = StartEnglish();
    Node* node = nullptr;
    SentencePanelController* board = nullptr;
    GameRoomController* engine_ = nullptr;
    GameRoomSetup* setup = nullptr;
    GameRoomLevelEnd* levelEnd = nullptr;
    std::vector<std::string> scenes;  // scene loads asked for
    std::vector<int> unmarked;        // friends games released
};

}  // namespace velmora::test
