// The ranking: both requests in order, the player's own row marked or added, rows
// shown sanely from odd answers, and a failed list closing the panel.
#include <gtest/gtest.h>

#include <string>

#include "MenusFixture.h"
#include "engine/ui/ScrollRect.h"
#include "game/menus/Ranking.h"

namespace velmora::test {
namespace {

// Ten players in falling order, 1000 apart: P1 has 100000, P4 has 97000 and P10 has 91000. Genders
// alternate between 1 and 2, and avatars run from 0 to 9.
std::string TenPlayers() {
    std::string list = R"({"scores":[)";
    for (int i = 0; i < 10; ++i) {
        if (i)
            list += ",";
        list += R"({"name":"P)" + std::to_string(i + 1) + R"(","score":)" +
                std::to_string(100000 - i * 1000) + R"(,"gender":)" + std::to_string(1 + i % 2) +
                R"(,"avatar":)" + std::to_string(i) + "}";
    }
    return list + "]}";
}

PlayerData Player(const char* name, int money) {
    PlayerData p;
    p.playerName = name;
    p.money = money;
    p.playerGender = GENDER::FEMALE;
    p.playerAvatar = 4;
    return p;
}

TEST(RankingRows, TheOwnRowIsMarkedOrAdded) {
    const PlayerData me = Player("ME", 1234);
    struct Case {
        const char* what;
        std::string list;
        std::optional<int> pos;
        size_t rows;
        int localIndex;
        int localPlace;
    };
    // The position counts from 0 and the place from 1, so position 3 marks the row at index 3 as
    // place 4. A position past the last row adds a row behind the list: 56 with ten rows gives
    // index 10 and place 57. A negative or absent position adds one too, with 0 standing for no
    // place. A list that cannot be read counts as empty, and the player's row is then alone.
    const Case cases[] = {
        {"fourth of ten", TenPlayers(), 3, 10, 3, 4},
        {"57th, beyond a list of ten", TenPlayers(), 56, 11, 10, 57},
        {"just past the list", TenPlayers(), 10, 11, 10, 11},
        {"an empty ranking", R"({"scores":[]})", 0, 1, 0, 1},
        {"no scores at all", R"({})", 0, 1, 0, 1},
        {"not JSON", "<html>", 0, 1, 0, 1},
        {"a negative position is no row index", TenPlayers(), -1, 11, 10, 0},
        {"no position", TenPlayers(), std::nullopt, 11, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = RankingRows::FromList(c.list);
        RankingRows::MarkPlayer(rows, c.pos, me);
        ASSERT_EQ(rows.size(), c.rows);
        int locals = 0;
        for (const auto& r : rows)
            locals += r.isLocal;
        EXPECT_EQ(locals, 1);
        EXPECT_TRUE(rows[c.localIndex].isLocal);
        EXPECT_EQ(rows[c.localIndex].place, c.localPlace);
        // An added row is the player's own data.
        if (c.rows > 10 || (c.localIndex == 0 && c.rows == 1)) {
            EXPECT_EQ(rows[c.localIndex].user.name, "ME");
            EXPECT_EQ(rows[c.localIndex].user.score, 1234);
            EXPECT_EQ(rows[c.localIndex].user.gender, 2);
            EXPECT_EQ(rows[c.localIndex].user.avatar, 4);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].isLocal) {
                // Marking or adding the own row must not renumber the others: row i keeps place i
                // + 1.
                EXPECT_EQ(rows[i].place, static_cast<int>(i) + 1);
            }
        }
    }
}

TEST(RankingRows, AtMostAHundredRows) {
    std::string list = R"({"scores":[)";
    for (int i = 0; i < 150; ++i)
        list += std::string(i ? "," : "") + R"({"name":"N","score":1})";
    list += "]}";
    // The cap sits in FromList, ahead of MarkPlayer, so a player beyond the hundredth place can
    // still get a row of their own at index 100.
    EXPECT_EQ(RankingRows::FromList(list).size(), 100u);
}

// server is declared before m, whose initialiser asks it for its address; members are built in the
// order they are declared. The helpers look rows up at each call, because the rows appear only
// after the answers.
class RankingPanelTest : public ::testing::Test {
  protected:
    void Open() {
        ranking = Menus::OpenRanking(*m.screen);
        ASSERT_NE(ranking, nullptr);
    }
    // An index past the end gives null, which lets a test show that there is no further row.
    Node* Row(int i) {
        Node* content = m.app().Find("Screen/UI_Ranking/Card/List/Content");
        return content && i < static_cast<int>(content->children().size())
                   ? content->children()[i].get()
                   : nullptr;
    }
    // A missing row or child comes back as a marker text, so a comparison fails with something
    // readable instead of following a null pointer.
    std::string RowText(int i, const char* child) {
        Node* row = Row(i);
        Node* n = row ? row->Find(child) : nullptr;
        return n ? n->GetComponent<Text>()->text : "<none>";
    }
    // False can mean a hidden child, a hidden parent or no such child, so check that the row
    // exists before relying on it.
    bool RowShows(int i, const char* child) {
        Node* row = Row(i);
        Node* n = row ? row->Find(child) : nullptr;
        return n && n->activeInHierarchy();
    }

    ScriptedServer server;
    MenusWorld m{server.BaseUrl()};
    UI_Ranking* ranking = nullptr;
};

TEST_F(RankingPanelTest, ListThenPositionTopThreeWithMedalsAndTheOwnRowHighlighted) {
    // Name and money are those of the list's fourth row: 100000 - 3 * 1000 = 97000.
    m.player().playerName = "P4";
    m.player().money = 97000;
    // Request 4 gets the list and the other one the position. The position is sent as text, "3",
    // and has to be read like the bare numbers other tests send.
    server.SetScript([](const SeenRequest& seen, httplib::Response& res) {
        res.set_content(seen.t == 4 ? TenPlayers() : R"({"pos":"3"})", "application/json");
    });
    Open();
    EXPECT_TRUE(m.app().IsActive("Screen/UI_Ranking/Card/Spinner"));
    ASSERT_TRUE(m.Until([&] { return ranking->RowsShown(); }));
    const auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].t, 4) << "the list first";
    EXPECT_EQ(seen[1].t, 7);
    EXPECT_NE(seen[1].body.find("\"P4\""), std::string::npos)
        << "the position request names the player";
    EXPECT_FALSE(m.app().IsActive("Screen/UI_Ranking/Card/Spinner"));

    ASSERT_NE(Row(9), nullptr);
    EXPECT_EQ(Row(10), nullptr) << "the player is in the list: no extra row";
    // The first three rows show a medal in place of the number; the row at index 3 is the first
    // with a number.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(RowShows(i, ("Place_" + std::to_string(i + 1)).c_str()));
        EXPECT_FALSE(RowShows(i, "Place"));
    }
    EXPECT_FALSE(RowShows(3, "Place_1"));
    EXPECT_EQ(RowText(3, "Place"), "4");
    EXPECT_EQ(RowText(0, "Money"), "100 000 $");
    EXPECT_TRUE(RowShows(3, "LocalFrame"));
    EXPECT_FALSE(RowShows(2, "LocalFrame"));
    EXPECT_EQ(Row(3)->GetComponent<Image>()->picture, "Ranking/own_row");
    EXPECT_EQ(Row(2)->GetComponent<Image>()->picture, "");
}

TEST_F(RankingPanelTest, OddAnswersAreShownSanely) {
    m.player().playerName = "ME";
    m.player().money = 50;
    // A negative score, a missing name, a gender and avatars out of range, and a position of -4.
    // The rows must still be drawn, and the out-of-range avatars must still give some picture.
    server.SetScript([](const SeenRequest& seen, httplib::Response& res) {
        res.set_content(seen.t == 4
                            ? R"({"scores":[{"name":"ALA","score":-500,"gender":9,"avatar":-3},
                                                     {"score":20},
                                                     {"name":"ALA","score":10,"gender":2,"avatar":999}]})"
                            : R"({"pos":-4})",
                        "application/json");
    });
    Open();
    ASSERT_TRUE(m.Until([&] { return ranking->RowsShown(); }));
    EXPECT_EQ(RowText(0, "Money"), "0 $") << "money is never negative";
    EXPECT_EQ(RowText(1, "Name"), "PLAYER") << "a row without a name";
    EXPECT_EQ(RowText(0, "Name"), "ALA");
    EXPECT_EQ(RowText(2, "Name"), "ALA") << "duplicates as they come";
    EXPECT_FALSE(Row(0)->Find("Avatar")->GetComponent<Image>()->picture.empty());
    EXPECT_FALSE(Row(2)->Find("Avatar")->GetComponent<Image>()->picture.empty());
    // The unknown position: the player's own row, without a place.
    ASSERT_NE(Row(3), nullptr);
    EXPECT_EQ(RowText(3, "Name"), "ME");
    EXPECT_TRUE(RowShows(3, "LocalFrame"));
    // An unknown position gives neither number nor medal; the frame alone marks the row.
    EXPECT_FALSE(RowShows(3, "Place"));
    EXPECT_FALSE(RowShows(3, "Place_1"));
}

TEST_F(RankingPanelTest, AFailedListOpensTheProblemsPanelAndItsOkClosesTheRanking) {
    server.SetScript([](const SeenRequest& seen, httplib::Response& res) {
        // Just the list fails. The position is still answered, so the panel gets one good answer
        // with no rows to go with it.
        if (seen.t == 4)
            res.status = 500;
        else
            res.set_content(R"({"pos":0})", "application/json");
    });
    Open();
    ASSERT_TRUE(
        m.Until([&] { return m.app().TryFind("Screen/UI_ServerProblemPanel") != nullptr; }));
    // Drain lets the position's answer arrive, since its being ignored can be seen only after
    // that.
    ASSERT_TRUE(m.w.Drain());
    EXPECT_FALSE(ranking->RowsShown()) << "the position that follows is ignored";
    m.Advance(0.6);
    ASSERT_TRUE(m.Tap("UI_ServerProblemPanel/Panel/OkButton"));
    // OK on the problems panel takes the ranking with it, unlike the close button in the test
    // without network.
    m.Advance(1);
    EXPECT_EQ(m.app().TryFind("Screen/UI_Ranking"), nullptr);
}

TEST_F(RankingPanelTest, WithoutNetworkThePanelSaysSoAndStillCloses) {
    // The network state is what brings up UI_NoInternetPanel and not the server problem panel.
    // Both it and the refused address are set before Open, which starts the requests.
    m.w.network->Set(NetworkReachability::NotReachable);
    ServerClientSettings::SetServerUrlOverride(RefusedUrl());
    Open();
    ASSERT_TRUE(m.Until([&] { return m.app().TryFind("Screen/UI_NoInternetPanel") != nullptr; }));
    m.Advance(0.6);
    // The problems panel can be closed without closing the ranking, which then still
    // closes by itself.
    ASSERT_TRUE(m.Tap("UI_NoInternetPanel/Panel/CloseButton"));
    m.Advance(0.6);
    ASSERT_NE(m.app().TryFind("Screen/UI_Ranking"), nullptr);
    ASSERT_TRUE(m.Tap("UI_Ranking/Card/CloseButton"));
    m.Advance(0.6);
    EXPECT_EQ(m.app().TryFind("Screen/UI_Ranking"), nullptr);
}

TEST_F(RankingPanelTest, AHundredRowsScroll) {
    std::string list = R"({"scores":[)";
    for (int i = 0; i < 100; ++i)
        list += std::string(i ? "," : "") + R"({"name":"N)" + std::to_string(i) + R"(","score":)" +
                std::to_string(100 - i) + "}";
    list += "]}";
    server.SetScript([list](const SeenRequest& seen, httplib::Response& res) {
        res.set_content(seen.t == 4 ? list : R"({"pos":"250"})", "application/json");
    });
    Open();
    ASSERT_TRUE(m.Until([&] { return ranking->RowsShown(); }));
    m.Advance(0.5);
    // 250 counts from 0, so the place is 251, and behind the 100 rows of the list the player's own
    // is at index 100.
    EXPECT_EQ(RowText(100, "Place"), "251");
    auto* scroll = m.app().Get<ScrollRect>("Screen/UI_Ranking/Card/List");
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1) << "starts at the top";
    const Vec2 centre = m.app().CenterOf("Screen/UI_Ranking/Card/List");
    // Dragging up by 500 takes the scroll position down from 1, the top, towards 0, the end.
    m.app().Drag(centre, centre + Vec2{0, 500}, 0.2);
    m.Advance(1);
    EXPECT_LT(scroll->verticalNormalizedPosition(), 0.99f) << "the list moved up";
}

}  // namespace
}  // namespace velmora::test
