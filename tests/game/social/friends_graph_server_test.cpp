// The social layer against the real velmora-server on loopback: players become friends
// by nick (and from the operators' command line), the client reads the server's Graph
// answers and downloads the pictures it serves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../server_client/ServerClientFixture.h"
#include "engine/ui/RuntimePictures.h"
#include "game/common/Events.h"
#include "game/server_client/ServerCommunication.h"
#include "game/social/FacebookController.h"
#include "game/social/ServerSocialSdk.h"
#include "support/ServerProcess.h"

namespace velmora::test {
namespace {

#ifdef VELMORA_HAS_SERVER

// Keeps each registration answer in order of arrival. Player's constructor waits until the list is
// no longer empty, and the tests read the first entry.
struct Registration : IRegisterResponse {
    std::vector<REGISTER_RESPONSE> outcomes;
    void OnRegisterResponse(REGISTER_RESPONSE r) override { outcomes.push_back(r); }
};

// One player's device: its own world and record, the social layer of the desktop.
class Player {
  public:
    // The account id goes into the record before RegisterUser() runs, so the registration finds it
    // there. The wait ends on whatever answer comes, not only on SUCCESS; a test that cares checks
    // outcomes[0] itself. The login subscription is made before the controller is fetched, so an
    // announcement from then on is recorded.
    Player(const std::string& url, const std::string& accountId, const std::string& nick) : w(url) {
        w.prefs->playerData.userId = accountId;
        auto* communication = w.app.root().AddChild("Screen")->AddComponent<ServerCommunication>();
        communication->RegisterUser(&registration, nick);
        EXPECT_TRUE(w.PumpUntil([&] { return !registration.outcomes.empty(); }));
        logins =
            Events::Base::OnFacebookLogin.Subscribe([this](bool ok) { loggedIn.push_back(ok); });
        controller = FacebookController::Instance();
    }
    // The cast is unchecked: it holds only while the controller's SDK really is a ServerSocialSdk.
    ServerSocialSdk& Sdk() { return static_cast<ServerSocialSdk&>(controller->Sdk()); }
    // Waits for the first recorded announcement and returns the latest one. The list is not
    // emptied between calls, so this suits one login per Player.
    bool LogIn() {
        controller->LogInUser();
        return w.PumpUntil([&] { return !loggedIn.empty(); }) && loggedIn.back();
    }
    // The code starts at 1 as the mark for "no answer yet", which works as long as no real answer
    // is 1; 0 means accepted. If the wait runs out, the expectation fails and 1 is returned.
    int Request(const std::string& nick) {
        int code = 1;
        Sdk().RequestFriend(nick, [&](int c) { code = c; });
        EXPECT_TRUE(w.PumpUntil([&] { return code != 1; }));
        return code;
    }
    int Accept(const std::string& nick) {
        int code = 1;
        Sdk().AcceptFriend(nick, [&](int c) { code = c; });
        EXPECT_TRUE(w.PumpUntil([&] { return code != 1; }));
        return code;
    }
    // The nicks are filled in the same callback that changes the code, so once the wait ends the
    // list is complete.
    std::vector<std::string> Waiting() {
        int code = 1;
        std::vector<std::string> nicks;
        Sdk().FriendRequests([&](int c, std::vector<std::string> n) {
            code = c;
            nicks = std::move(n);
        });
        EXPECT_TRUE(w.PumpUntil([&] { return code != 1; }));
        return nicks;
    }
    // The count must match exactly: one friend too many or too few lets the wait run out and gives
    // false. The player's own picture is asked for separately because the friends list can
    // complete without it.
    bool FriendsComplete(size_t count) {
        return w.PumpUntil([&] {
            return controller->IsFriendsListDownloaded() &&
                   controller->facebookFriendsList.size() == count &&
                   controller->currentUser.photoDownloaded;
        });
    }

    ServerClientWorld w;
    Registration registration;
    Subscription logins;
    std::vector<bool> loggedIn;
    FacebookController* controller = nullptr;
};

class FriendsGraphServerTest : public ::testing::Test {
  protected:
    // Declared before the server, so it is destroyed after it: the directory outlasts the process
    // object whose database lies inside.
    TempDir dir;
    ServerProcess server{VELMORA_BINARY_DIR, dir.path() / "server.db"};

    // Works on the same database file the running server uses, so a friendship added here shows up
    // in the server's next answers. The output is discarded, leaving the status as the only
    // result.
    int FriendsAdd(const std::string& a, const std::string& b) {
        std::string command = std::string(VELMORA_BINARY_DIR) + "/app/velmora-server friends add " +
                              a + " " + b + " --db sqlite:" + (dir.path() / "server.db").string() +
                              " >/dev/null 2>&1";
        // system() gives a status whose non-zero values depend on the platform, so callers compare
        // it with 0 and nothing else.
        return std::system(command.c_str());
    }
};

// Each block is one device with a fresh world, and it ends before the next begins. What carries
// over from block to block is held by the server: accounts, requests and friendships.
TEST_F(FriendsGraphServerTest, PlayersBecomeFriendsAndSeeEachOtherWithPictures) {
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    std::string brunoId;
    {
        Player bruno(server.BaseUrl(), "2001", "Bruno");
        ASSERT_EQ(bruno.registration.outcomes[0], REGISTER_RESPONSE::SUCCESS);
        EXPECT_FALSE(bruno.controller->IsLoggedIn());
        EXPECT_EQ(bruno.controller->FacebookUserID(), "");
        ASSERT_TRUE(bruno.LogIn());
        brunoId = bruno.controller->FacebookUserID();
        EXPECT_FALSE(brunoId.empty());
        EXPECT_NE(brunoId, "2001") << "the social id must not give the account away";
        // No friends yet: the list completes empty, the player's own picture arrives.
        ASSERT_TRUE(bruno.FriendsComplete(0));
        EXPECT_EQ(bruno.controller->currentUser.userName, "Bruno");
    }
    {
        Player marta(server.BaseUrl(), "2002", "Marta");
        ASSERT_TRUE(marta.LogIn());
        EXPECT_EQ(marta.Request("nobody"), FriendsRefusalCodes::kNoSuchNick);
        // The nick is written in lower case on purpose: "marta" still counts as Marta herself, and
        // below "bruno" and "Bruno" reach the same player.
        EXPECT_EQ(marta.Request("marta"), FriendsRefusalCodes::kOneself);
        EXPECT_EQ(marta.Request("bruno"), 0);
        EXPECT_EQ(marta.Request("Bruno"), FriendsRefusalCodes::kAlreadyAsked);
        // The request runs from Marta to Bruno, so nothing waits for Marta to accept; only the
        // side that was asked can do so.
        EXPECT_EQ(marta.Accept("Bruno"), FriendsRefusalCodes::kNoRequest);
    }
    {
        Player bruno(server.BaseUrl(), "2001", "Bruno");
        ASSERT_TRUE(bruno.LogIn());
        EXPECT_EQ(bruno.controller->FacebookUserID(), brunoId) << "the social id is stable";
        EXPECT_EQ(bruno.Waiting(), std::vector<std::string>{"Marta"});
        EXPECT_EQ(bruno.Accept("Marta"), 0);
        // A repeated accept is told apart from one that never had a request: it answers
        // kAlreadyFriends, not kNoRequest.
        EXPECT_EQ(bruno.Accept("Marta"), FriendsRefusalCodes::kAlreadyFriends);
        EXPECT_TRUE(bruno.Waiting().empty());
    }
    {
        // Celia registers but never logs in to the social layer; an account with a nick is enough
        // for the command line below.
        Player celia(server.BaseUrl(), "2003", "Celia");
        ASSERT_EQ(celia.registration.outcomes[0], REGISTER_RESPONSE::SUCCESS);
    }
    EXPECT_EQ(FriendsAdd("Celia", "Bruno"), 0);
    EXPECT_NE(FriendsAdd("Celia", "Nobody"), 0);
    {
        Player bruno(server.BaseUrl(), "2001", "Bruno");
        ASSERT_TRUE(bruno.LogIn());
        // Two friends: Marta through the accepted request, Celia through the command line.
        ASSERT_TRUE(bruno.FriendsComplete(2));
        // In the order they became friends; every one with the picture the server drew.
        ASSERT_EQ(bruno.controller->friends.size(), 2u);
        std::vector<std::string> names;
        for (const auto& id : bruno.controller->friends) {
            const FacebookUser* friendUser = bruno.controller->FindUserWithId(id);
            ASSERT_NE(friendUser, nullptr);
            names.push_back(friendUser->userName);
            EXPECT_TRUE(friendUser->photoDownloaded);
            EXPECT_TRUE(friendUser->userPhotoUrl.starts_with(server.BaseUrl() + "graph/picture/"))
                << friendUser->userPhotoUrl;
            // userPhoto is the key under which the downloaded picture is registered, so a size
            // here proves that the bytes arrived and were accepted as a picture.
            auto size = RuntimePictures::Size(friendUser->userPhoto);
            ASSERT_TRUE(size);
            EXPECT_EQ(size->x, 200);
            EXPECT_EQ(size->y, 200);
            EXPECT_EQ(bruno.controller->GetUserNameFromFacebookId(id), friendUser->userName);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Marta", "Celia"}));
        EXPECT_TRUE(bruno.controller->GetCurrentUserPhoto());
    }
}

#endif

}  // namespace
}  // namespace velmora::test
