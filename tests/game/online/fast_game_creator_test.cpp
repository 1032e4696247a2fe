// The fast game's search against a scripted server: the spots fill as the room
// does, a started room becomes the level and the game room follows 2.5 s later, a
// room number 0 or another room's answer opens the network-problems panel, one search
// at a time, and an answer that arrives after closing is dropped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/game_room/InterfaceFactory.h"
#include "game/game_room/LevelData.h"
#include "game/lobbies/FastGameCreator.h"
#include "game/player_state/AvatarsManager.h"
#include "game/server_client/ServerClientFixture.h"
#include "game/ui_animation/ImageLotteryAnimation.h"

namespace velmora {
namespace {

using nlohmann::json;
using test::ScriptedServer;
using test::ServerClientWorld;

// Seat i gets the name "P" plus i, avatar i and turn i, so a test can tell from a spot which user
// filled it: RoomWith(7, 3, 0) is room 7 with P0, P1 and P2, not started.
json RoomWith(int id, int users, int start) {
    json room = {{"room_id", id},
                 {"moves", json::array()},
                 {"turn", 0},
                 {"start", start},
                 {"finished", 0},
                 {"winner", nullptr},
                 {"user_turn", 0},
                 {"time_left", 45},
                 {"question", {{"question", "WYjJ"}, {"hint", "X"}}}};
    room["users"] = json::array();
    for (int i = 0; i < users; ++i)
        room["users"].push_back({{"name", "P" + std::to_string(i)},
                                 {"score", 0},
                                 {"gender", 2},
                                 {"avatar", i},
                                 {"turn", i},
                                 {"connected", 1}});
    return room;
}

// The server comes before the world because the world's initialiser reads its address; in the
// reverse order of destruction the client side also goes first, while the server is still there to
// answer.
struct Search {
    ScriptedServer server;
    ServerClientWorld w{server.BaseUrl()};
    FastGameCreator* creator = nullptr;
    std::vector<std::string> loads;

    Search() {
        InterfaceFactory::Shared().panelsParent = &w.app.root();
        creator = FastGameCreator::Build(w.app.root());
        // Scene names are recorded instead of loaded, so a test can count the loads while the
        // lobby stays in place.
        creator->loadScene = [this](std::string_view s) { loads.emplace_back(s); };
        w.app.StepFrame();
    }
    // Plays `answers` in turn, the last one again for any later request.
    void Script(std::vector<json> answers) {
        // The handler runs on the server's threads and outlives this call, so it shares ownership
        // of the list and of the mutex that guards it. The list needs at least one answer, since
        // the handler takes the front one without asking.
        auto left = std::make_shared<std::vector<json>>(std::move(answers));
        auto mutex = std::make_shared<std::mutex>();
        server.SetScript([left, mutex](const test::SeenRequest&, httplib::Response& res) {
            std::lock_guard lock(*mutex);
            // Copied before the erase below, which destroys the front element. With answers A and
            // B the requests get A, B, B, B.
            json a = left->front();
            if (left->size() > 1)
                left->erase(left->begin());
            res.set_content(a.dump(), "application/json");
        });
    }
    // A reel that has been told to stop no longer counts as spinning, even while isPlaying still
    // holds.
    bool Spinning(int i) {
        auto* lottery = creator->playersSpots[i]->avatarsLottery->lotteryAnimation;
        return lottery->isPlaying && !lottery->isStoping;
    }
    int Requests(int t) {
        int n = 0;
        for (auto& s : server.Seen())
            n += s.t == t;
        return n;
    }
    bool Problems() {
        for (auto& child : w.app.root().children())
            if (child->name().find("Problem") != std::string::npos)
                return true;
        return false;
    }
};

TEST(FastGameCreator, SpotsFillAsTheRoomDoesAndAStartedRoomLeadsToTheGameRoom) {
    Search s;
    // The first answer goes to the search and the other three to the looks at the room. The third
    // repeats the second, a look that brings nobody new.
    s.Script({RoomWith(7, 2, 0), RoomWith(7, 3, 0), RoomWith(7, 3, 0), RoomWith(7, 4, 1)});
    s.creator->Show();
    s.creator->Show();  // once only
    ASSERT_TRUE(s.w.PumpUntil([&] { return s.creator->data.has_value(); }));
    EXPECT_EQ(s.creator->roomID, 7);
    s.w.app.StepFrame();
    EXPECT_TRUE(s.creator->playersSpots[0]->IsSet);
    EXPECT_TRUE(s.creator->playersSpots[1]->IsSet);
    EXPECT_EQ(s.creator->playersSpots[1]->nameText->text, "P1");
    EXPECT_FALSE(s.creator->playersSpots[2]->IsSet);
    EXPECT_TRUE(s.Spinning(2));
    EXPECT_TRUE(s.Spinning(3));

    // The third player comes with the next look at the room, 2.5 s later.
    ASSERT_TRUE(s.w.PumpUntil([&] { return s.creator->playersSpots[2]->IsSet; }));
    EXPECT_EQ(s.Requests(0), 1) << "Show twice: one search";
    EXPECT_EQ(s.creator->playersSpots[2]->nameText->text, "P2");
    s.w.app.Advance(3.0);
    EXPECT_FALSE(s.Spinning(2)) << "the reel stopped on the player";
    // Index 2 carries gender 2 and avatar 2 in RoomWith, so the centre picture must be that
    // player's own and not just some avatar the reel passed.
    EXPECT_EQ(s.creator->playersSpots[2]->avatarsLottery->lotteryAnimation->CentrePicture(),
              AvatarsManager().GetAvatar(GENDER::FEMALE, 2).sprite);
    EXPECT_TRUE(s.Spinning(3));

    // Started: the level is the room, and the game room loads once, 2.5 s on.
    ASSERT_TRUE(s.w.PumpUntil([&] { return s.creator->data->start > 0; }));
    auto* level = dynamic_cast<FastGameLevelData*>(Globals::Instance()->levelData.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Room().room_id, 7);
    EXPECT_EQ(level->Room().users.size(), 4u);
    // 2.4 s and then 0.2 s put the two checks on either side of the 2.5 s wait.
    s.w.app.Advance(2.4);
    EXPECT_TRUE(s.loads.empty());
    s.w.app.Advance(0.2);
    EXPECT_EQ(s.loads, std::vector<std::string>{"GameRoom"});
    s.w.app.Advance(5);
    EXPECT_EQ(s.loads.size(), 1u);
    EXPECT_EQ(s.Requests(2), 3) << "no polling once the room has started";
}

TEST(FastGameCreator, NoRoomOrAnotherRoomOpensTheProblemsPanelAndStopsLooking) {
    // A null second answer marks the case where the search itself brings room number 0; otherwise
    // the search finds room 7 and the next look answers with room 8.
    for (const json& second : {json(), RoomWith(8, 2, 0)}) {
        Search s;
        if (second.is_null())
            s.Script({RoomWith(0, 1, 0)});
        else
            s.Script({RoomWith(7, 1, 0), second});
        bool closed = false;
        s.creator->onClosed = [&] { closed = true; };
        s.creator->Show();
        ASSERT_TRUE(s.w.PumpUntil([&] { return s.Problems(); })) << second.dump();
        const int seen = s.server.SeenCount();
        // Six seconds cover more than two of the 2.5 s waits, and Drain lets requests already
        // under way finish before the count is compared.
        s.w.app.Advance(6);
        s.w.Drain();
        EXPECT_EQ(s.server.SeenCount(), seen) << "no more looks at the room";
        EXPECT_FALSE(closed) << "the panel's continuation closes the search";
    }
}

TEST(FastGameCreator, AnAnswerAfterClosingIsDropped) {
    Search s;
    // The room is already started, so an accepted answer would set the data and the level and, 2.5
    // s later, load the scene; the 4 s below leave time for that.
    s.Script({RoomWith(7, 2, 1)});
    s.creator->Show();
    s.creator->Hide();
    s.w.Drain();
    s.w.app.Advance(4);
    EXPECT_FALSE(s.creator->data.has_value());
    EXPECT_TRUE(s.loads.empty());
    EXPECT_EQ(Globals::Instance()->levelData, nullptr);
}

// The reel.
TEST(ImageLottery, StopsOnTheTargetAtTheCentreAndResetCancelsTheStop) {
    test::TestApp app;
    Node* reel = app.root().AddChild("Reel");
    auto* lottery = reel->AddComponent<ImageLotteryAnimation>();
    lottery->size = {100, 100};
    lottery->Setup({"a", "b"});  // fewer pictures than panels: the cycle wraps
    std::vector<std::string> shown;
    for (auto& p : lottery->panels)
        shown.push_back(p.Get()->GetComponent<Image>()->picture);
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "a", "b", "a"}));
    EXPECT_FLOAT_EQ(lottery->panels[2].Get()->rect().anchoredPosition.y, 240);

    lottery->Play();
    app.Advance(3);
    EXPECT_EQ(lottery->panels.size(), 5u);
    lottery->Stop("target");
    // Stop does not halt the reel at once: isStoping holds until the target has reached the
    // centre, so the test waits for it to clear.
    ASSERT_TRUE(app.AdvanceUntil([&] { return !lottery->isStoping; }, 60));
    EXPECT_FALSE(lottery->isPlaying);
    EXPECT_EQ(lottery->CentrePicture(), "target");
    int visible = 0;
    for (auto& p : lottery->panels)
        visible += p.Get()->GetComponent<Image>()->enabled();
    EXPECT_LE(visible, 2) << "the target and at most the front panel";

    lottery->Play();
    lottery->Stop("again");
    // One frame puts the Reset in the middle of a stop; the 2 s after it would show a stop that
    // went on regardless.
    app.StepFrame();
    lottery->Reset();
    app.Advance(2);
    EXPECT_FALSE(lottery->isStoping);
    EXPECT_FALSE(lottery->isPlaying);
    EXPECT_FLOAT_EQ(lottery->panels[0].Get()->rect().anchoredPosition.y, 0);
}

}  // namespace
}  // namespace velmora
