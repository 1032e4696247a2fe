#include <gtest/gtest.h>

#include <algorithm>

#include "ServerTestSupport.h"

namespace velmora::server::test {
namespace {

// Every seeded account, in ranking order: richest first, equal money by account id.
std::vector<Account> SeededInOrder(int64_t count) {
    std::vector<Account> all;
    for (int64_t i = 0; i < count; ++i)
        all.push_back(SeedAccount(i, 1));
    std::sort(all.begin(), all.end(), [](const Account& a, const Account& b) {
        return a.money != b.money ? a.money > b.money : a.id < b.id;
    });
    return all;
}

// Players ahead of `money`: what the whole ranking says, counted by hand.
int64_t Richer(const std::vector<Account>& all, int money) {
    return std::count_if(all.begin(), all.end(), [&](const Account& a) { return a.money > money; });
}

class RankingDb : public ::testing::Test {
  protected:
    TestDatabase db;
};

TEST_F(RankingDb, TopListIsTheHundredRichestBestFirst) {
    TestServer server(db.Url());
    server.App().Store().SeedAccounts(300, 1);
    auto all = SeededInOrder(300);

    Reply r = server.Post("/velmora.php?t=4", std::string("\0", 1));
    ASSERT_EQ(r.status, 200);
    json scores = r.Json()["scores"];
    ASSERT_EQ(scores.size(), 100u);
    for (size_t i = 0; i < scores.size(); ++i) {
        EXPECT_EQ(scores[i]["name"], all[i].nick) << i;
        EXPECT_EQ(scores[i]["score"], all[i].money) << i;
        EXPECT_EQ(scores[i]["gender"], all[i].gender) << i;
        EXPECT_EQ(scores[i]["avatar"], all[i].avatar) << i;
    }
}

// A top list of 10 puts most accounts below it, where places come from the snapshot.
TEST_F(RankingDb, EveryAccountsPlaceMatchesTheWholeRanking) {
    auto store = OpenStore(db.Url(), 2);
    store->SeedAccounts(1000, 1);
    auto all = SeededInOrder(1000);
    RankingOptions options;
    options.topSize = 10;
    Ranking ranking(*store, options);
    ranking.RebuildSnapshot();

    for (size_t i = 0; i < all.size(); ++i) {
        const Account& a = all[i];
        if (static_cast<int64_t>(i) < options.topSize && a.money > all[9].money)
            EXPECT_EQ(ranking.PositionOf(a.money, a.id), static_cast<int64_t>(i)) << a.id;
        else  // below the list, equal money shares the first place of its group
            EXPECT_EQ(ranking.PositionOf(a.money, a.id), Richer(all, a.money)) << a.id;
    }
    // Amounts nobody holds: above everybody, between two players, below everybody.
    EXPECT_EQ(ranking.PositionOf(all.front().money + 1), 0);
    EXPECT_EQ(ranking.PositionOf(all[500].money - 1), Richer(all, all[500].money - 1));
    EXPECT_EQ(ranking.PositionOf(-1), 1000);
}

TEST_F(RankingDb, PlacesBelowTheTopNeverClaimAPlaceInItWhileTheSnapshotIsOld) {
    auto store = OpenStore(db.Url(), 2);
    store->SeedAccounts(50, 1);
    RankingOptions options;
    options.topSize = 10;
    Ranking ranking(*store, options);
    ranking.RebuildSnapshot();
    // Twenty new accounts richer than everybody arrive after the snapshot.
    for (int i = 0; i < 20; ++i) {
        std::string id = std::to_string(900 + i);
        store->Register(id, "rich" + id, "rich" + id, "2025-01-01 00:00:00");
        store->SaveProgress(id, {1, 0, 0, 2000000000 - i, "2025-01-01 00:00:00"});
    }
    ranking.NoteWrite();
    EXPECT_EQ(ranking.PositionOf(2000000000, "900"), 0);
    EXPECT_EQ(ranking.PositionOf(2000000000 - 9, "909"), 9);
    EXPECT_GE(ranking.PositionOf(0), options.topSize);
}

TEST_F(RankingDb, PositionOverHttpFollowsSavedMoney) {
    TestServer server(db.Url());
    struct Player {
        std::string id, nick;
        int cash;
    };
    const Player players[] = {
        {"1", "Ala", 100}, {"2", "Bolek", 300}, {"3", "Cela", 200}, {"4", "Dorota", 200}};
    for (const auto& p : players) {
        json reg = Envelope(p.id);
        reg["name"] = p.nick;
        ASSERT_EQ(server.User(T::Register, reg).status, 200);
        ASSERT_EQ(
            server.User(T::SaveProgress, SaveBody(p.id, 1, 0, 0, p.cash, "2025-01-01 00:00:00"))
                .status,
            200);
    }
    auto position = [&](const std::string& id, int score) {
        json body = Envelope(id);
        body["name"] = "whoever";
        body["score"] = score;
        json reply = server.User(T::GetRankingPosition, body).Json();
        // The game reads "pos" as text or number.
        return reply["pos"].is_string() ? std::stoi(reply["pos"].get<std::string>())
                                        : reply["pos"].get<int>();
    };
    EXPECT_EQ(position("2", 0), 0);  // the stored money counts, not the sent score
    EXPECT_EQ(position("3", 0), 1);  // equal money: account id order, as in the list
    EXPECT_EQ(position("4", 0), 2);
    EXPECT_EQ(position("1", 0), 3);
    EXPECT_EQ(position("99", 250), 1);  // no account yet: the sent score

    json scores = server.Post("/velmora.php?t=4", "").Json()["scores"];
    ASSERT_EQ(scores.size(), 4u);
    EXPECT_EQ(scores[0]["name"], "Bolek");
    EXPECT_EQ(scores[1]["name"], "Cela");
    EXPECT_EQ(scores[2]["name"], "Dorota");
    EXPECT_EQ(scores[3]["name"], "Ala");

    // A save moves the player at once, list and place.
    ASSERT_EQ(
        server.User(T::SaveProgress, SaveBody("1", 1, 1, 0, 1000, "2025-01-02 00:00:00")).status,
        200);
    EXPECT_EQ(position("1", 0), 0);
    EXPECT_EQ(server.Post("/velmora.php?t=4", "").Json()["scores"][0]["name"], "Ala");
}

}  // namespace
}  // namespace velmora::server::test
