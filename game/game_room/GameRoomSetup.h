#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "game/content/Question.h"
#include "game/game_room/LevelData.h"
#include "game/game_room/PlayerInfo.h"
#include "game/game_room/PlayerStates.h"

namespace velmora {

class AvatarsManager;
class GameRoomController;
class InGamePlayerLocal;
class NamesManager;

// What the friends game needs of the social network: the signed-in user and the
// friends' names and photos. Photos are picture names; empty when not downloaded.
class ISocialDirectory {
  public:
    virtual ~ISocialDirectory() = default;
    virtual std::string CurrentUserName() const = 0;
    virtual std::string CurrentUserPhoto() const = 0;
    virtual std::string UserName(const std::string& facebookId) const = 0;
    virtual std::string FriendPhoto(const std::string& facebookId) const = 0;
};

// Turns the level description a menu left in Globals.levelData into the game room's
// level: the puzzle of the mode, the game description and the seated players. Sits
// beside the GameRoomController and fills in its set-up hooks when it wakes.
class GameRoomSetup : public Behaviour {
  public:
    static constexpr FrameColor kSeatColors[] = {FrameColor::BLUE, FrameColor::YELLOW,
                                                 FrameColor::GREEN, FrameColor::VIOLET};
    static constexpr int kMaxSeats = 4;

    GameRoomSetup();
    ~GameRoomSetup() override;

    // Parts the room is set up with; unset ones take the run's services.
    // The puzzle of a description (questions files, or the server room).
    std::function<Question(const ILevelData&)> questionSource;
    // An online opponent's seat (the remote player, which replays the room's moves).
    std::function<std::unique_ptr<InGamePlayerLocal>(const NetworkUser&)> remotePlayerFactory;
    // Online modes: sends the local player's step to the room before the engine applies
    // it (becomes the engine's moveProcessPreprocessor).
    std::function<void()> localMoveSender;
    // The puzzle of every room set up while it is set, whatever the mode (replays).
    static inline std::optional<Question> questionOverride;
    ISocialDirectory* social = nullptr;
    const AvatarsManager* avatars = nullptr;
    NamesManager* names = nullptr;
    RandomGenerator* rng = nullptr;  // the general generator when unset
    // Story mode with nobody at the device (simulations): the local seat is a computer
    // opponent on the Normal profile of the world.
    bool computerLocalSeat = false;

    // What LoadLevelData found.
    std::shared_ptr<ILevelData> levelData;
    Question question;
    std::optional<NetworkGameRoomData> networkRoomData;  // online modes
    // The two names of the level's analytics progression events.
    std::string progression01;
    std::string progression02;

    // Reads Globals.levelData into the engine's game description and sends the start
    // event. Runs when the room wakes.
    void LoadLevelData();
    Question LoadQuestion(const ILevelData& d);
    // Seats the players of the mode (the room's first frame).
    void CreatePlayers();
    std::vector<PlayerInfo> GeneratePlayers(LevelType levelType);
    static int GetBotsAmount(LevelType levelType);

    // The two names for a description and its question.
    static std::string ProgressionName01(const ILevelData& d);
    static std::string ProgressionName02(const ILevelData& d, const Question& q,
                                         const std::string& language);

    GameRoomController* Engine() const { return engine_; }

  protected:
    void Awake() override;
    void Start() override;

  private:
    void Connect();
    void SeatStory(LevelType levelType);
    void SeatHotSeat(const HotSeatLevelData& d);
    void SeatOnline(const NetworkGameRoomData& room, bool friends);
    const AvatarsManager& Avatars();
    NamesManager& Names();
    RandomGenerator& Rng() { return rng ? *rng : Random::General(); }

    GameRoomController* engine_ = nullptr;
    std::unique_ptr<AvatarsManager> ownAvatars_;
    std::unique_ptr<NamesManager> ownNames_;
    bool loaded_ = false;
};

}  // namespace velmora
