#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/common/GameType.h"
#include "game/game_room/NetworkRoomData.h"
#include "game/game_room/PlayerInfo.h"

namespace velmora {

// What a menu hands the game room before loading it (kept in Globals.levelData).
class ILevelData {
  public:
    virtual ~ILevelData() = default;
    virtual velmora::GameType GameType() const = 0;
    virtual int WorldID() const = 0;
    virtual int LevelID() const = 0;
    virtual velmora::LevelType LevelType() const = 0;
    virtual int Round() const = 0;
};

// A story level from the world map: world, level, its type and how many of its wins
// the player already has.
class StoryModeLevelData final : public ILevelData {
  public:
    StoryModeLevelData(int world, int level, velmora::LevelType levelType, int transition)
        : world_(world), level_(level), levelType_(levelType), round_(transition) {}

    velmora::GameType GameType() const override { return velmora::GameType::SINGLEPLAYER; }
    int WorldID() const override { return world_; }
    int LevelID() const override { return level_; }
    velmora::LevelType LevelType() const override { return levelType_; }
    int Round() const override { return round_; }

    void SetWorldID(int value) { world_ = value; }
    void SetLevelID(int value) { level_ = value; }
    void SetLevelType(velmora::LevelType value) { levelType_ = value; }
    void SetRound(int value) { round_ = value; }

  private:
    int world_;
    int level_;
    velmora::LevelType levelType_;
    int round_;
};

// Players sharing this device, in seat order.
class HotSeatLevelData final : public ILevelData {
  public:
    explicit HotSeatLevelData(std::vector<PlayerInfo> players) : players_(std::move(players)) {}

    velmora::GameType GameType() const override { return velmora::GameType::HOT_SEAT; }
    int WorldID() const override { return -1; }
    int LevelID() const override { return -1; }
    velmora::LevelType LevelType() const override { return velmora::LevelType::Normal; }
    int Round() const override { return 1; }

    const std::vector<PlayerInfo>& Players() const { return players_; }

  private:
    std::vector<PlayerInfo> players_;
};

// An online game on a server room.
class OnlineLevelData : public ILevelData {
  public:
    int WorldID() const override { return -1; }
    int LevelID() const override { return -1; }
    velmora::LevelType LevelType() const override { return velmora::LevelType::Normal; }
    int Round() const override { return -1; }

    const NetworkGameRoomData& Room() const { return room_; }
    NetworkGameRoomData& Room() { return room_; }

  protected:
    explicit OnlineLevelData(NetworkGameRoomData room) : room_(std::move(room)) {}

  private:
    NetworkGameRoomData room_;
};

class FastGameLevelData final : public OnlineLevelData {
  public:
    explicit FastGameLevelData(NetworkGameRoomData room) : OnlineLevelData(std::move(room)) {}
    velmora::GameType GameType() const override { return velmora::GameType::MULTIPLAYER_FAST_GAME; }
};

class FacebookGameLevelData final : public OnlineLevelData {
  public:
    explicit FacebookGameLevelData(NetworkGameRoomData room) : OnlineLevelData(std::move(room)) {}
    velmora::GameType GameType() const override { return velmora::GameType::MULTIPLAYER_FACEBOOK; }
};

// The enumeration names the analytics events carry ("SINGLEPLAYER", ...); a value
// outside the enumeration as its number.
std::string GameTypeName(GameType type);

}  // namespace velmora
