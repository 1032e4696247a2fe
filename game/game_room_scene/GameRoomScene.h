#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "game/common/GameType.h"
#include "game/content/Question.h"
#include "game/startup/BackManager.h"

namespace velmora {

class BottomPanel;
class GameRoomController;
class GameRoomLevelEnd;
class GameRoomSetup;
class ILevelData;
class LanguageController;
class RoomKeys;
class SentencePanelController;
class StoryModeLevelData;
class World;

// Owns the run's language controller on its persistent "LanguageController" node, so
// the strings live as long as the world. The device language decides, which the
// desktop launcher may override before the first scene (SetDeviceLanguageOverride).
class LanguageControllerHost : public Component {
  public:
    // The run's controller: one already started, or a new one for the device on the
    // host. Null only without a world.
    static LanguageController* Ensure();

    LanguageController* controller() const { return controller_.get(); }

  protected:
    void OnDestroy() override;

  private:
    std::unique_ptr<LanguageController> controller_;
};

// The story level the player stands at (current world shown, level, its kind, games
// already won in it). Null without the player record.
std::shared_ptr<StoryModeLevelData> CurrentStoryLevel();

// The game room: one level in the 720 × 1280 layout.
//
//   GameRoom               canvas; the engine, set-up, end of level and this scene's
//     Background             controller sit here
//     Players                seats row, up to four seats
//     TopPivot               lower edge of the seats row: the board sits below it
//     SentencePanel          the board
//     BottomPanel            buttons, keyboards, message line, notifications, hint
//   UI_Wheel               the wheel overlay (its own canvas)
//   Panels                 summary panels and the like, over everything
namespace GameRoomScene {

inline constexpr std::string_view kSceneName = "GameRoom";
inline constexpr std::string_view kRoomNode = "GameRoom";
inline constexpr std::string_view kPanelsNode = "Panels";
inline constexpr int kPanelsSortingOrder = 30;

// Every template the room and its parts create by name, unless registered already.
void RegisterTemplates();
// The run-wide services the room needs, created now where missing: language, player
// record, configuration (with its creation steps), questions, the audio host.
void EnsureServices();
// Registers "GameRoom" on the world.
void Register(World& world);
// Demonstrations and measuring runs: the local seat of a story level is played by
// the computer, so a level runs to its end with nobody at the device.
void SetComputerPlaysLocalSeat(bool on);
bool ComputerPlaysLocalSeat();
// The puzzle every room plays until cleared, instead of the questions files' next one
// (a replay, a test of a language whose puzzles are not shipped yet).
void SetQuestionOverride(std::optional<Question> question);
// Builds the room under a scene root. Plays Globals.levelData, or the player's
// current story level when nobody set one.
void Build(Node& root);

}  // namespace GameRoomScene

// The room's own wiring: the level description
// of a continue or a restart, saving the record when the program goes to the
// background or ends, and the back key.
class GameRoomSceneController : public Behaviour, public IBackAction {
  public:
    GameRoomController* engine = nullptr;
    GameRoomSetup* setup = nullptr;
    GameRoomLevelEnd* levelEnd = nullptr;
    BottomPanel* bottomPanel = nullptr;
    SentencePanelController* board = nullptr;
    WeakRef<RoomKeys> keys;

    // The description the next load of the room plays. Continue: the level the story
    // progress stands at now (the next game of the same level, or the next level);
    // restart: the same level again. Other modes play the same description again.
    static std::shared_ptr<ILevelData> NextLevelAfterContinue(const ILevelData* played);
    static std::shared_ptr<ILevelData> NextLevelAfterRestart(const ILevelData* played);

    // How the end of the level changes scenes, through the loading screen: the menu
    // when there is one, else the room again.
    static void LoadScene(std::string_view name);

    void OnBackAction() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnContinue();
    void OnRestart();
    void LeaveToMenu();
    static void SaveRecord();

    Subscription continue_, restart_, focus_, quit_;
    WeakRef<Node> leavePanel_;
};

}  // namespace velmora
