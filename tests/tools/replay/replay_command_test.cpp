// velmora-tool replay: a recorded level (here one the computer plays in every seat)
// replays to the same log and says so; a recording whose start was changed parts
// from it and the tool says where, with exit 1; files that are not recordings are
// refused.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/level_record/LevelRecord.h"
#include "game/localization/LanguageController.h"
#include "support/TestApp.h"
#include "support/ToolRun.h"

namespace velmora {
namespace {

std::string RecordComputerLevel(const std::filesystem::path& file) {
    test::TempDir player;
    test::TestApp app(1.0 / 20.0, 4);
    Application::Reset();
    PersistentData::SetPath(player.path());
    LanguageController::ResetForTests();
    SetDeviceLanguageOverride("en");
    GameRoomScene::SetComputerPlaysLocalSeat(true);
    GameRoomScene::Register(app.world());
    Subscription platform = Application::AttachTo(app.world());
    LevelRecorder::RecordTo(file, true);
    EXPECT_TRUE(app.world().LoadScene("GameRoom"));
    app.StepFrames(2);
    auto* engine = app.world().FindComponent<GameRoomController>();
    EXPECT_TRUE(app.AdvanceUntil([&] { return engine->IsLevelOver(); }, 3600));
    app.Advance(4);
    GameRoomScene::SetComputerPlaysLocalSeat(false);
    SetDeviceLanguageOverride(std::nullopt);
    Application::Reset();
    return Files::ReadAll(file).value_or("");
}

TEST(ReplayCommand, ARecordingReplaysAndAChangedOneSaysWhereItParts) {
    test::TempDir dir;
    const auto file = dir.path() / "level.rec";
    const std::string text = RecordComputerLevel(file);
    ASSERT_NE(text.find("\nlog "), std::string::npos);

    test::ToolResult r = test::RunTool({"replay", file.string(), "--log"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(" winner "), std::string::npos);
    EXPECT_NE(r.out.find("replay: the same"), std::string::npos);
    // The computer seat spins, names letters: moves with their fields and letters.
    EXPECT_NE(r.out.find(" move 0 spin_wheel field="), std::string::npos) << r.out;

    // Another seed: the same input, other draws.
    std::string changed = text;
    const auto at = changed.find("\nseed ");
    ASSERT_NE(at, std::string::npos);
    const auto end = changed.find('\n', at + 1);
    changed.replace(at, end - at, "\nseed 12345");
    Files::WriteAtomic(file, changed);
    r = test::RunTool({"replay", file.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("diverges at frame "), std::string::npos) << r.err;

    Files::WriteAtomic(file, "not a recording\n");
    r = test::RunTool({"replay", file.string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
    EXPECT_EQ(test::RunTool({"replay"}).exitCode, 2);
    EXPECT_EQ(test::RunTool({"replay", (dir.path() / "none").string()}).exitCode, 2);
}

}  // namespace
}  // namespace velmora
