/*
 * Replays a recorded level by swapping process-wide state (player folder, language, seat flag,
 * question, HTTP tap) for the recorded values, running a headless world on the recorded input, and
 * comparing the two logs. The state is put back or cleared once the world is gone. Because that
 * state is shared, two replays must not run at the same time in one process.
 */
#include "game/game_room_scene/LevelReplay.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/backend/headless/HeadlessApp.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/InputRecorder.h"
#include "game/game_room/LevelData.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/Globals.h"
#include "game/player_state/Wallet.h"

namespace velmora {

ReplayResult ReplayLevel(const LevelRecording& recording) {
    ReplayResult result;
    // A fresh player folder: the level does not touch the player's own files.
    std::error_code ec;
    static int counter = 0;
    // Process id and counter keep folders apart: the second replay in process 4711 uses
    // "velmora-replay-4711-2".
    const auto folder =
        std::filesystem::temp_directory_path(ec) /
        ("velmora-replay-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder, ec);
    const auto previousFolder = PersistentData::Path();
    PersistentData::SetPath(folder);
    Application::Reset();
    LanguageController::ResetForTests();
    // Set before EnsureServices, because the language is chosen when the controller is created.
    SetDeviceLanguageOverride(recording.language);
    GameRoomScene::SetComputerPlaysLocalSeat(recording.computerLocalSeat);
    GameRoomScene::SetQuestionOverride(recording.question);
    const bool wasRecording = LevelRecorder::Recording();
    // Has to precede the scene load, which adds the room's LevelRecorder. The recording is held by
    // pointer until it is cleared below.
    LevelRecorder::ReplayFrom(&recording);
    // The server as it answered then; nothing goes to the network.
    RecordedAnswers answers(recording);
    HttpClient::SetTap(&answers);
    {
        // The recorded seed makes random draws repeat. The inner scope destroys the world before
        // the overrides and the folder go.
        HeadlessApp app(1.0 / 60.0, recording.seed);
        GameRoomScene::Register(app.world());
        Subscription platform = Application::AttachTo(app.world());
        GameRoomScene::EnsureServices();
        Wallet::SetMoney(recording.walletMoney);
        Wallet::SetHints(recording.walletHints);
        if (Wallet::InfinityHints() != recording.infinityHints)
            Wallet::SetInfinityHints(recording.infinityHints);
        // Filled in advance, or Build would take the level from the empty folder's story progress.
        if (Globals* g = Globals::Instance())
            g->levelData = std::make_shared<StoryModeLevelData>(
                recording.world, recording.level, recording.levelType, recording.round);
        app.world().LoadScene(GameRoomScene::kSceneName);
        app.StepFrame();  // the room is built at the end of this frame
        InputPlayer player(recording.input);
        LevelLogger* logger = app.world().FindComponent<LevelLogger>();
        // Counting starts at 1, after the building frame. Input goes in before each step, which
        // uses the recorded frame time.
        for (std::int64_t frame = 1; frame <= player.Frames(); ++frame) {
            player.Before(frame);
            app.world().Step(player.FrameTime(frame));
        }
        if (logger)
            result.log = logger->lines;
        LevelRecorder::ReplayFrom(nullptr);
        // Saves made on quitting still land in the temporary folder, since the old path returns
        // later.
        app.world().Quit();
    }
    (void)wasRecording;
    HttpClient::SetTap(nullptr);
    GameRoomScene::SetQuestionOverride(std::nullopt);
    GameRoomScene::SetComputerPlaysLocalSeat(false);
    SetDeviceLanguageOverride(std::nullopt);
    Application::Reset();
    PersistentData::SetPath(previousFolder);
    std::filesystem::remove_all(folder, ec);
    result.divergence = FirstDifference(recording.log, result.log);
    // A log difference takes precedence; a server mismatch is reported only when the logs agree.
    if (result.divergence.empty() && !answers.mismatch.empty())
        result.divergence = "the server's answers: " + answers.mismatch;
    result.same = result.divergence.empty();
    return result;
}

}  // namespace velmora
