#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "server/FriendsStore.h"
#include "server/GameServer.h"
#include "server/Identity.h"
#include "server/UserServices.h"

namespace velmora::server {

// The operation numbers ("t") of the friends script.
enum class FriendsOperation {
    SocialLogin = 0,     // the social id and access token of the caller's account
    RequestFriend = 1,   // `name`: ask that player to become friends
    AcceptFriend = 2,    // `name`: accept that player's request
    FriendRequests = 3,  // who waits for the caller's answer
};
std::string_view FriendsOperationName(int operation);

// err_code values of the friends script's refusals.
namespace FriendsRefusal {
constexpr int kNoSuchNick = -20;
constexpr int kOneself = -21;
constexpr int kAlreadyAsked = -22;
constexpr int kAlreadyFriends = -23;
constexpr int kNoRequest = -24;
}  // namespace FriendsRefusal

// The friends graph of velmora-server: friend requests by nick between its accounts,
// and the two social-network answers the game reads ("me" and "me/friends", in the
// social network's own answer shape) with pictures drawn from the players' avatars.
// Thread-safe.
class FriendsService {
  public:
    static constexpr const char* kScript = "VelmoraFriends";
    static constexpr const char* kGraphPrefix = "/graph/";

    FriendsService(FriendsStore& store, const IdentityCheck& identity, std::string listen,
                   int port);

    ServiceReply Handle(int operation, std::string_view body, std::string_view token);
    GetReply Graph(const GetRequest& request);

    // `velmora-server friends add A B`: false with `error` when a nick is unknown.
    static bool AddByNicks(FriendsStore& store, const std::string& a, const std::string& b,
                           std::string& error);

  private:
    std::string PictureUrl(const GetRequest& request, const SocialPerson& person) const;
    const std::string& Picture(int gender, int avatar);

    FriendsStore& store_;
    const IdentityCheck& identity_;
    std::string fallbackHost_;
    std::mutex picturesMutex_;
    std::map<std::pair<int, int>, std::string> pictures_;
};

// The avatar of that gender and id drawn as a `size`-pixel square PNG; empty when the
// picture cannot be drawn.
std::string RenderAvatarPng(int gender, int avatar, int size);

}  // namespace velmora::server
