// The friends graph of velmora-server on both databases: requests by nick and their
// refusals, friendships in both directions, stable social ids, the two social-network
// answers and the pictures drawn from the avatars.
#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "server/Friends.h"
#include "server/FriendsStore.h"
#include "server/NickRules.h"

namespace velmora::server::test {
namespace {

// Each test gets its own fixture, with the accounts Ala, Bob, O'Neil and Dee registered as 1 to 4.
// Both stores use one database address, so friends finds the accounts that accounts wrote. Members
// are destroyed in reverse order, which lets both stores go before db.
class FriendsDb : public ::testing::Test {
  protected:
    FriendsDb() {
        accounts = OpenStore(db.Url(), 2);
        // The apostrophe in O'Neil takes a quote character through registration and, further down,
        // through a lookup by key.
        for (auto [id, nick] : {std::pair{"1", "Ala"}, std::pair{"2", "Bob"},
                                std::pair{"3", "O'Neil"}, std::pair{"4", "Dee"}})
            accounts->Register(id, nick, NickRules::Key(nick), "2025-01-01 00:00:00");
        friends = OpenFriendsStore(db.Url(), 2);
    }
    TestDatabase db;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<FriendsStore> friends;
};

TEST_F(FriendsDb, RequestsByNickAndWhatIsRefused) {
    EXPECT_EQ(friends->Request("1", NickRules::Key("nobody")), FriendRequestOutcome::NoSuchNick);
    // "ALA" and "Ala" have one key, so the nick leads back to the account that is asking.
    EXPECT_EQ(friends->Request("1", NickRules::Key("ALA")), FriendRequestOutcome::Oneself);
    EXPECT_EQ(friends->Request("1", NickRules::Key("bob")), FriendRequestOutcome::Requested);
    EXPECT_EQ(friends->Request("1", NickRules::Key("Bob")), FriendRequestOutcome::AlreadyAsked);
    // Only the one who was asked can accept. Account 1 sent this request, so it has none from Bob
    // to answer.
    EXPECT_EQ(friends->Accept("1", NickRules::Key("Bob")), FriendAcceptOutcome::NoRequest);
    ASSERT_EQ(friends->RequestsTo("2").size(), 1u);
    EXPECT_EQ(friends->RequestsTo("2")[0].nick, "Ala");
    EXPECT_EQ(friends->Accept("2", NickRules::Key("ala")), FriendAcceptOutcome::BecameFriends);
    // The request was used up by the first accept, yet the answer is AlreadyFriends and not
    // NoRequest: an existing friendship decides before a missing request does.
    EXPECT_EQ(friends->Accept("2", NickRules::Key("ala")), FriendAcceptOutcome::AlreadyFriends);
    EXPECT_EQ(friends->Request("2", NickRules::Key("ala")), FriendRequestOutcome::AlreadyFriends);
    EXPECT_TRUE(friends->RequestsTo("2").empty());
    // Asking someone who has already asked you is an answer.
    EXPECT_EQ(friends->Request("3", NickRules::Key("Ala")), FriendRequestOutcome::Requested);
    // O'Neil's request to Ala is waiting, so Ala's request the other way completes the pair
    // without an Accept.
    EXPECT_EQ(friends->Request("1", NickRules::Key("o'neil")), FriendRequestOutcome::BecameFriends);
    friends->MakeFriends("1", "4");
    friends->MakeFriends("1", "4");

    std::vector<std::string> names;
    for (const auto& p : friends->FriendsOf("1", 100))
        names.push_back(p.nick);
    // The comparison includes the order. The order of becoming friends and the order of account
    // ids both give this list, while sorting by nick would put Dee before O'Neil. Dee appears once
    // although MakeFriends ran twice for her.
    EXPECT_EQ(names, (std::vector<std::string>{"Bob", "O'Neil", "Dee"}));
    EXPECT_EQ(friends->FriendsOf("1", 2).size(), 2u);
    ASSERT_EQ(friends->FriendsOf("4", 100).size(), 1u);
    EXPECT_EQ(friends->FriendsOf("4", 100)[0].nick, "Ala");
}

TEST_F(FriendsDb, SocialIdsAndTokensAreStableAndTellNothing) {
    auto ala = friends->PersonOfAccount("1");
    ASSERT_TRUE(ala);
    EXPECT_FALSE(ala->socialId.empty());
    EXPECT_NE(ala->socialId, "1");
    const std::string token = friends->IssueToken("1");
    EXPECT_EQ(friends->AccountOfToken(token), std::optional<std::string>("1"));
    // The bare account id must not work as a token, or knowing an id would be enough to act for
    // it.
    EXPECT_FALSE(friends->AccountOfToken("1"));
    // Each device its own token; the oldest goes once there are too many.
    std::vector<std::string> more;
    // The token issued above counts towards the limit, so kTokensPerAccount - 1 more fill it
    // exactly and the first one still works.
    for (int i = 0; i < FriendsStore::kTokensPerAccount - 1; ++i)
        more.push_back(friends->IssueToken("1"));
    EXPECT_TRUE(friends->AccountOfToken(token));
    // One token past the limit pushes out the oldest and no other; the loop below checks that all
    // the later ones still work.
    more.push_back(friends->IssueToken("1"));
    EXPECT_FALSE(friends->AccountOfToken(token));
    for (const auto& t : more)
        EXPECT_EQ(friends->AccountOfToken(t), std::optional<std::string>("1"));
    EXPECT_FALSE(friends->PersonOfAccount("99"));
    EXPECT_NE(friends->PersonOfAccount("2")->socialId, ala->socialId);
    // Reopened: the migrations run once and the ids stay.
    friends.reset();
    // The old store is gone before this one opens, so the ids and tokens checked below must come
    // from the database.
    friends = OpenFriendsStore(db.Url(), 2);
    EXPECT_EQ(friends->PersonOfAccount("1")->socialId, ala->socialId);
    EXPECT_TRUE(friends->AccountOfToken(more.back()));
    EXPECT_EQ(friends->PersonOfSocialId(ala->socialId)->nick, "Ala");
}

TEST_F(FriendsDb, GraphAnswersInTheSocialNetworksShape) {
    TrustingIdentity identity;
    FriendsService service(*friends, identity, "127.0.0.1", 8080);
    friends->MakeFriends("1", "2");
    accounts->SetAvatar("2", 2, 5);
    const std::string token = friends->IssueToken("1");
    // The host passed here has port 4000 while the service was built with 8080, so the picture
    // address shows which of the two was used.
    auto get = [&](std::string path, std::map<std::string, std::string, std::less<>> params) {
        return service.Graph({std::move(path), std::move(params), "127.0.0.1:4000"});
    };

    auto me = json::parse(get("/graph/me", {{"access_token", token}}).body);
    EXPECT_EQ(me["name"], "Ala");
    EXPECT_EQ(me["id"], friends->PersonOfAccount("1")->socialId);
    auto list =
        json::parse(get("/graph/me/friends", {{"access_token", token}, {"limit", "100"}}).body);
    ASSERT_EQ(list["data"].size(), 1u);
    const std::string url = list["data"][0]["picture"]["data"]["url"];
    const std::string bobId = list["data"][0]["id"];
    EXPECT_EQ(url, "http://127.0.0.1:4000/graph/picture/" + bobId + ".png");

    // No token goes with this call: a picture is served by its address alone, unlike the lists.
    GetReply picture = get("/graph/picture/" + bobId + ".png", {});
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/png");
    // A PNG starts with 8 signature bytes, then 4 of chunk length, 4 of chunk type, and width and
    // height of 4 bytes each, 24 in all. The size is asserted first because the lines below index
    // into them.
    ASSERT_GT(picture.body.size(), 24u);
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    // Width fills bytes 16 to 19, highest first, so 200 sits in the last one. The cast matters
    // where char is signed, since 200 would then read as -56.
    EXPECT_EQ(static_cast<unsigned char>(picture.body[19]), 200);  // width
    EXPECT_EQ(static_cast<unsigned char>(picture.body[23]), 200);  // height

    // Without a valid token: the network's error shape, no data.
    for (auto params : {std::map<std::string, std::string, std::less<>>{},
                        {{"access_token", "nope"}},
                        {{"access_token", "1"}}}) {
        GetReply r = get("/graph/me/friends", params);
        EXPECT_EQ(r.status, 401);
        EXPECT_TRUE(json::parse(r.body).contains("error"));
    }
    // The token is valid here, so the 400 comes from the limit that is no number.
    EXPECT_EQ(get("/graph/me/friends", {{"access_token", token}, {"limit", "x"}}).status, 400);
    EXPECT_EQ(get("/graph/elsewhere", {{"access_token", token}}).status, 404);
    EXPECT_EQ(get("/graph/picture/../../etc.png", {}).status, 404);
    EXPECT_EQ(get("/graph/picture/123.png", {}).status, 404);
    // A Host header that is no host does not reach the answer.
    auto odd = service.Graph({"/graph/me", {{"access_token", token}}, "evil\"/x"});
    // The service falls back to the address and port it was constructed with.
    EXPECT_NE(odd.body.find("http://127.0.0.1:8080/graph/picture/"), std::string::npos);
}

TEST_F(FriendsDb, TheFriendsScriptChecksWhoAsks) {
    struct Refuse : IdentityCheck {
        bool Verify(const std::string&, std::string_view) const override { return false; }
    } refuse;
    FriendsService service(*friends, refuse, "127.0.0.1", 8080);
    // The body is complete and names a real nick, so only the identity check can cause the 403.
    EXPECT_EQ(service.Handle(1, R"({"google_id":"1","name":"Bob"})", "").status, 403);
    TrustingIdentity trusting;
    FriendsService open(*friends, trusting, "127.0.0.1", 8080);
    EXPECT_EQ(open.Handle(1, "not json", "").status, 400);
    EXPECT_EQ(open.Handle(1, R"({"google_id":"1"})", "").status, 400);
    // The identity passes but account 77 was never registered, which is told by err_code in the
    // body.
    EXPECT_EQ(
        json::parse(open.Handle(1, R"({"google_id":"77","name":"Bob"})", "").body)["err_code"],
        RefusalCode::kNoAccount);
    // The same body got a 403 above. Had that call stored its request, the store would now find
    // Ala already asking Bob.
    EXPECT_EQ(json::parse(open.Handle(1, R"({"google_id":"1","name":"Bob"})", "").body)["status"],
              "requested");
    EXPECT_EQ(open.Handle(9, R"({"google_id":"1"})", "").status, 400);
}

}  // namespace
}  // namespace velmora::server::test
