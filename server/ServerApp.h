#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/AdsService.h"
#include "server/AdsStore.h"
#include "server/Friends.h"
#include "server/FriendsStore.h"
#include "server/GameServer.h"
#include "server/Identity.h"
#include "server/NickRules.h"
#include "server/Ranking.h"
#include "server/RoomStore.h"
#include "server/Rooms.h"
#include "server/ServerConfig.h"
#include "server/Store.h"
#include "server/UserServices.h"

namespace velmora::server {

// Everything one velmora-server process runs, wired from its config; tests start it
// in-process the same way.
class ServerApp {
  public:
    // Opens (and migrates) the database and loads the nick rules. Null with `error`
    // set when the database cannot be opened. A custom identity check replaces the
    // one the config names (tests, other platforms).
    // `roomClock` (milliseconds) replaces the rooms' wall clock, for tests of deadlines.
    static std::unique_ptr<ServerApp> Create(const ServerConfig& config, std::string& error,
                                             std::unique_ptr<IdentityCheck> identity = nullptr,
                                             std::function<int64_t()> roomClock = {});
    ~ServerApp();

    bool Start();  // binds and serves; false when the address cannot be bound
    void Stop();
    int Port() const { return http_->Port(); }
    const std::string& Address() const { return http_->Address(); }

    AccountStore& Store() { return *store_; }
    Ranking& Rankings() { return *ranking_; }
    AdsStore& Ads() { return *adsStore_; }
    FriendsStore& Friends() { return *friends_; }
    RoomService& Rooms() { return *rooms_; }

  private:
    ServerApp() = default;

    std::unique_ptr<AccountStore> store_;
    std::unique_ptr<NickRules> nicks_;
    std::unique_ptr<IdentityCheck> identity_;
    std::unique_ptr<Ranking> ranking_;
    std::unique_ptr<UserServices> users_;
    std::unique_ptr<AdsStore> adsStore_;
    std::unique_ptr<AdsService> ads_;
    std::unique_ptr<FriendsStore> friends_;
    std::unique_ptr<FriendsService> friendsService_;
    std::unique_ptr<RoomStore> roomStore_;
    std::unique_ptr<RoomService> rooms_;
    std::unique_ptr<GameServer> http_;
};

}  // namespace velmora::server
