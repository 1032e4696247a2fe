// Recorded levels: a level played on the keys is recorded, replays headless to the
// same log twice over, and a recording with one input changed parts from it and
// says where.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/ui/Canvas.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentenceLetter.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/game_room_scene/LevelReplay.h"
#include "game/level_record/LevelRecord.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/Wallet.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// Changes ASCII capitals only, so other bytes pass through and no locale plays a part. It turns
// the board's letters into the keys to type.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Plays one English story level on the keys with recording on; the recording's text.
std::string RecordALevel(const std::filesystem::path& folder) {
    // The player's data gets a folder of its own, apart from the one that takes the recording, so
    // the level starts without an earlier save.
    test::TempDir player;
    test::TestApp app(1.0 / 60.0, 3);
    Application::Reset();
    PersistentData::SetPath(player.path());
    LanguageController::ResetForTests();
    SetDeviceLanguageOverride("en");
    // The local seat must be played by the keys typed below, or the recording would have no input
    // to replay.
    GameRoomScene::SetComputerPlaysLocalSeat(false);
    GameRoomScene::Register(app.world());
    Subscription platform = Application::AttachTo(app.world());
    const auto file = folder / "level.rec";
    LevelRecorder::RecordTo(file, true);
    // One hint in stock, asked for twice: the replay must start from the same wallet.
    Wallet::SetHints(1);
    EXPECT_TRUE(app.world().LoadScene("GameRoom"));
    app.StepFrames(2);
    auto* engine = app.world().FindComponent<GameRoomController>();
    auto* panel = app.Get<BottomPanel>("GameRoom/BottomPanel");
    auto* board = app.Get<SentencePanelController>("GameRoom/SentencePanel");
    // One frame after each key, so that letters typed in a row fall on different frames.
    auto type = [&](const std::string& t) {
        app.Type(t);
        app.StepFrame();
    };
    // Half an hour of game time at most: a level that gets stuck leaves the loop and fails the
    // IsLevelOver check instead of hanging.
    const int limit = app.FramesFor(1800);
    int spaces = 0, hints = 0;
    // Each pass looks at what is on screen and does one thing: name a consonant, fill in the
    // solution, or choose on the bottom panel. On the opponents' turns, and while a keyboard
    // slides, it just steps a frame.
    for (int f = 0; f < limit && !engine->IsLevelOver(); ++f) {
        const bool human = engine->Turn() == 0;
        if (human && panel->consonantsKeyboard->IsVisible() &&
            !panel->consonantsKeyboard->IsSliding()) {
            type(Lower(board->GetNotGuessedConsonants().front()));
        } else if (human && panel->solvingKeyboard->IsVisible() &&
                   !panel->solvingKeyboard->IsSliding()) {
            // Tiles that are already guessed or filled are skipped, so the letters typed match the
            // open slots in order.
            for (auto* tile : board->slotsWithChar)
                if (!tile->isGuessed && !tile->isOccupied)
                    type(Lower(tile->character));
            app.StepFrames(2);
            app.Submit();
        } else if (human && panel->bottomPanel->IsVisible() &&
                   panel->bottomPanel->raycaster->enabled()) {
            if (hints++ < 2) {
                type("h");
                app.Advance(1);
                continue;
            }
            // Asks for a spin on the first three visits, when spaces is 0, 1 and 2, then for
            // solving. A spin button that cannot be pressed also leads to solving, and that visit
            // is counted too.
            type(spaces++ < 3 && panel->bottomPanel->_spinButton->interactable ? " " : "s");
        } else {
            app.StepFrame();
        }
    }
    EXPECT_TRUE(engine->IsLevelOver());
    // The second request found the stock empty and must not take it below zero.
    EXPECT_EQ(Wallet::Hints(), 0);
    app.Advance(2);  // the recording is written a second after the end
    SetDeviceLanguageOverride(std::nullopt);
    Application::Reset();
    // A recording that was not written comes back as an empty string, which the caller checks for
    // first.
    return Files::ReadAll(file).value_or("");
}

TEST(LevelRecord, ALevelReplaysToTheSameLogAndAChangedInputSaysWhereItParts) {
    AudioMixer::Instance().SetDevice(nullptr);
    test::TempDir dir;
    const std::string text = RecordALevel(dir.path());
    ASSERT_FALSE(text.empty());
    std::string error;
    auto recording = LevelRecording::Read(text, error);
    ASSERT_TRUE(recording) << error;
    EXPECT_FALSE(recording->input.inputs.empty());
    // The stock at the start of the level, not the 0 left at its end.
    EXPECT_EQ(recording->walletHints, 1);
    ASSERT_GT(recording->log.size(), 4u);
    EXPECT_EQ(recording->log.back().find(' ') != std::string::npos, true);
    EXPECT_NE(recording->log.back().find("final"), std::string::npos);
    // Small: runs of frame times, one line per input and log entry.
    EXPECT_LT(text.size(), 64u * 1024u);

    // The second run shows whether the first replay left anything behind that changes the outcome.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ReplayResult replay = ReplayLevel(*recording);
        EXPECT_TRUE(replay.same) << replay.divergence;
        EXPECT_EQ(replay.log, recording->log);
    }

    // The first consonant named changed to one the puzzle lacks (the key was struck
    // a few times while the keyboard went away: each of those strokes): the replay
    // parts at that frame.
    LevelRecording changed = *recording;
    std::int64_t frame = 0;
    std::string first;
    for (auto& e : changed.input.inputs) {
        if (e.event.kind != InputEvent::Kind::Text || e.event.text == " " || e.event.text == "s")
            continue;
        if (first.empty()) {
            first = e.event.text;
            frame = e.frame;
        }
        if (e.event.text == first)
            e.event.text = "q";
    }
    ASSERT_EQ(text.find("\nlog ") != std::string::npos, true);
    // Still 0 if the loop found no input to change, in which case the comparison below would prove
    // nothing.
    ASSERT_GT(frame, 0);
    ReplayResult replay = ReplayLevel(changed);
    EXPECT_FALSE(replay.same);
    EXPECT_NE(replay.divergence.find("frame "), std::string::npos) << replay.divergence;
    // "frame " is six characters long, so the number starts at index 6 and stoll stops after its
    // digits. The logs cannot part before the changed input, and must do so within 30 frames, half
    // a second at 60 frames a second.
    const long long at = std::stoll(replay.divergence.substr(6));
    EXPECT_GE(at, frame) << replay.divergence;
    EXPECT_LE(at, frame + 30) << replay.divergence;
}

TEST(LevelRecord, BrokenFilesAreRefusedWithTheLine) {
    std::string error;
    EXPECT_FALSE(LevelRecording::Read("", error));
    EXPECT_FALSE(LevelRecording::Read("hello\n", error));
    EXPECT_NE(error.find("line 1"), std::string::npos);
    const std::string head =
        "velmora-level-recording 1\nseed 5\nlanguage en\nlevel story 1 0 0 0\nquestion -1\n"
        "sentence A B\ncategory C\n";
    // A frame time and how often it repeats: the hexadecimal value is about 1/60 s, and a
    // hexadecimal float reads back without rounding. The input at frame 2 lies within the three
    // frames.
    EXPECT_TRUE(LevelRecording::Read(head + "dt 0x1.1111111111111p-6 3\nin 2 text a\n", error))
        << error;
    // Server answers: read back, handed out in order at their frames.
    auto withAnswers = LevelRecording::Read(
        head +
            "dt 0x1p-6 10\nhttp 4 0 200 0 http://127.0.0.1:5/a aGVsbG8=\nhttp 6 1 500 0 "
            "http://127.0.0.1:5/b -\n",
        error);
    ASSERT_TRUE(withAnswers) << error;
    ASSERT_EQ(withAnswers->answers.size(), 2u);
    EXPECT_EQ(withAnswers->answers[0].result.body, "hello");
    EXPECT_EQ(withAnswers->answers[1].result.outcome, HttpOutcome::HttpError);
    // Written out and read again, to show that Write and Read agree on the answers.
    auto again = LevelRecording::Read(withAnswers->Write(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->answers[0].result.body, "hello");
    RecordedAnswers answers(*withAnswers);
    std::int64_t due = 0;
    EXPECT_EQ(answers.StandIn("http://127.0.0.1:5/a", due)->body, "hello");
    // Recorded frames count from the start of the recording, so the answer stored at 4 falls due
    // at the clock's starting frame count plus 4.
    EXPECT_EQ(due, withAnswers->input.clock.frameCount + 4);
    EXPECT_TRUE(answers.mismatch.empty());
    // The second answer was recorded for /b. It is handed out all the same, with its status 500,
    // and mismatch notes the address that was asked for.
    EXPECT_EQ(answers.StandIn("http://127.0.0.1:5/z", due)->status, 500);
    EXPECT_NE(answers.mismatch.find("/z"), std::string::npos);
    // Both answers are used up, so a further request gets a network error.
    EXPECT_EQ(answers.StandIn("http://127.0.0.1:5/c", due)->outcome, HttpOutcome::NetworkError);

    for (const char* bad :
         {"http 1 7 200 0 u -", "http 1 0 200 0 u !!!", "in x text a", "in 3 down 1", "dt -1 3",
          "in 2 text \\x4", "level story 0 0 0 0", "seed -4", "frobnicate"}) {
        // Cleared so that a message left from the case before cannot satisfy the line check.
        error.clear();
        EXPECT_FALSE(LevelRecording::Read(head + bad + "\n", error)) << bad;
        EXPECT_NE(error.find("line 8"), std::string::npos) << bad << ": " << error;
    }
}

}  // namespace
}  // namespace velmora
