/*
 * Builds a fresh room for each iteration with the benchmark's clock paused, then plays it one
 * frame at a time through FrameTimes, which gathers samples over all iterations and turns them
 * into counters at the end. One benchmark scripts a person's input against the real wheel. The
 * other lets three BoardBot players pass decisions to the turn engine until the level completes or
 * a frame limit is reached. The room is built on the app's root node, so teardown has to run room,
 * app, language.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../tests/game/game_room/RoomStandIns.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/EventSystem.h"
#include "support/TestApp.h"

// A game room run headless, frame by frame, as the device would: the turn engine on
// the real board and (for the human) the real wheel with its pointer physics, the
// bottom panel a recording stand-in. Each frame is timed on its own; the counters give
// the median frame and its share of a 60 Hz frame budget.

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

// Simulated time per frame given to TestApp; the frames run as fast as they can, not at this pace.
constexpr double kFrame = 1.0 / 60.0;
constexpr double kBudgetSeconds = 0.0166;

// Holds one wall-clock sample per frame, in seconds, for the whole benchmark run.
struct FrameTimes {
    std::vector<double> seconds;

    void Step(test::TestApp& app) {
        const auto start = Clock::now();
        app.StepFrame();
        // The clock is read before push_back runs, so growing the vector never counts towards a
        // frame's sample.
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    void Report(benchmark::State& state) const {
        // Sorts a copy, which leaves the samples in the order the frames ran.
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        // With an even count this takes the upper of the two middle samples: index 2 of 4. No
        // samples gives 0.
        const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        const double worst = sorted.empty() ? 0 : sorted.back();
        // Average frames per iteration, while the median and worst are taken over the frames of
        // all iterations together.
        state.counters["frames"] =
            static_cast<double>(seconds.size()) / static_cast<double>(state.iterations());
        state.counters["median_frame_us"] = median * 1e6;
        state.counters["worst_frame_us"] = worst * 1e6;
        state.counters["budget_ratio"] = median / kBudgetSeconds;
    }
};

// A computer opponent that plays from what the board shows: a vowel when it can pay,
// a solution once three tiles or fewer are hidden, otherwise a spin and a consonant
// that is right seven times in ten.
class BoardBot final : public test::ScriptedBot {
  public:
    // Both pointers are borrowed and must be set before the first AIMove, which uses them
    // unchecked. The piece list must not be empty when the bot spins.
    const IGameRoomBoard* board = nullptr;
    const std::vector<WheelPiece>* pieces = nullptr;

    // Takes one step of the turn per call: reads the state, sets the next state with its answer,
    // and sends both to the controller. A yes or no given in one call is acted on in the next,
    // through lastDecision_.
    void AIMove() override {
        ++moves;
        const AI_bot_state now = State();
        // Clears the old answer first, so that a branch which sets none, such as pass, does not
        // send it again.
        SetAction_result({});
        switch (now) {
            case AI_bot_state::unknown_minus_1:
                SetState(AI_bot_state::want_to_buy_vowel);
                // With 150 in money the answer is false, and the next call falls through to the
                // question of solving. With 200 or more, a vowel still hidden and none bought yet,
                // it is true and the next call names the vowel.
                SetAction_result(Money() >= 200 && !board->NotGuessedVowels().empty() &&
                                 !BoughtVowel());
                break;
            case AI_bot_state::want_to_buy_vowel:
                if (Decided()) {
                    SetBoughtVowel(true);
                    SetState(AI_bot_state::choose_vowel);
                    SetAction_result(board->NotGuessedVowels().front());
                    break;
                }
                // No vowel wanted, so this same call already answers whether to solve.
                [[fallthrough]];
            case AI_bot_state::choose_vowel:
                SetState(AI_bot_state::want_to_guess_sentence);
                SetAction_result(board->NotGuessedCharactersAmount() <= 3);
                break;
            case AI_bot_state::want_to_guess_sentence:
                if (Decided()) {
                    SetState(AI_bot_state::correct_guess_sentence);
                    SetAction_result(true);
                } else if (!board->NotGuessedConsonants().empty()) {
                    SetState(AI_bot_state::spin_wheel);
                    // The bot picks the landing field itself by a random index; no wheel physics
                    // is involved.
                    SetAction_result((*pieces)[Random::General().Below(pieces->size())]);
                } else {
                    SetState(AI_bot_state::pass);
                }
                break;
            case AI_bot_state::spin_wheel: {
                SetState(AI_bot_state::choose_letter);
                const auto& hidden = board->NotGuessedConsonants();
                // The empty check comes first, so no random number is drawn when there is nothing
                // left to name. Q does not occur in the puzzle used here, so it serves as the
                // wrong letter.
                const bool right = !hidden.empty() && Random::Value() < 0.7f;
                SetAction_result(right ? hidden.front() : std::string("Q"));
                break;
            }
            default:
                SetState(AI_bot_state::pass);
                break;
        }
        // Kept before the send, so that the answer is already in place whenever AIMove runs next.
        lastDecision_ = Action_result();
        SendStatusAndResultToGameController();
    }

  private:
    // A letter, a wheel piece or an empty answer counts as no; only a stored true is a yes.
    bool Decided() const {
        auto* yes = std::get_if<bool>(&lastDecision_);
        return yes && *yes;
    }
    ActionResult lastDecision_;
};

// One hot-seat turn of 45 seconds: ready, spin with a flick, a consonant, the
// notification pause, then the clock runs out.
void BM_HumanTurn45Seconds(benchmark::State& state) {
    LogCapture quiet;
    // Declared outside the loop so that the samples of all five iterations feed one median.
    FrameTimes times;
    int consonantsNamed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto language = test::StartEnglish();
        auto app = std::make_unique<test::TestApp>(kFrame, 11);
        auto room = std::make_unique<test::Room>(app->root(), GameType::HOT_SEAT,
                                                 "EARLY BIRDS#CATCH#THE WORM");
        room->UseRealWheel();
        room->Human("ANNA");
        room->Human("BEN");
        app->StepFrame();
        room->panel.onStartGame();
        room->engine->OnClickSpinButton();
        UIWheel* wheel = UIWheel::GetWheel();
        state.ResumeTiming();

        const int total = app->FramesFor(GameRoomController::HOTSEAT_TURN_TIME);
        EventSystem& events = *EventSystem::Current();
        int flickFrame = -1;
        bool named = false;
        for (int frame = 0; frame < total; ++frame) {
            // The press waits for the first frame on which the wheel takes input, and flickFrame
            // then prevents a second one. If that is frame 100, the pointer moves to x 480, 400,
            // 320 and 240 on frames 101 to 104 and is released at 160 on frame 105.
            if (flickFrame < 0 && wheel->IsInputEnable()) {
                flickFrame = frame;
                events.PointerDown({560, 900});
            } else if (flickFrame >= 0 && frame - flickFrame <= 5) {
                const float t = static_cast<float>(frame - flickFrame) / 5.f;
                if (frame - flickFrame < 5)
                    events.PointerMove({560 - 400 * t, 900});
                else
                    events.PointerUp({160, 900});
            }
            if (!named && room->panel.active == test::RecordingBottomPanel::Panel::Consonants &&
                !room->board->GetNotGuessedConsonants().empty()) {
                named = true;
                // Copied before the press, since naming the letter may change the list it came
                // from.
                const std::string letter = room->board->GetNotGuessedConsonants().front();
                room->panel.Press(letter);
            }
            times.Step(*app);
        }
        room->panel.TimeOut();
        times.Step(*app);
        consonantsNamed += named ? 1 : 0;

        state.PauseTiming();
        // The wheel and event system pointers taken above must not be used past this point.
        room.reset();
        app.reset();
        language.reset();
        state.ResumeTiming();
    }
    times.Report(state);
    // 1 when the flick landed on a paying field and a consonant was named.
    state.counters["consonant_named"] =
        static_cast<double>(consonantsNamed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HumanTurn45Seconds)->Unit(benchmark::kMillisecond)->Iterations(5);

// A story level played by three scripted opponents from the first turn to the solution.
void BM_BotLevelToSolution(benchmark::State& state) {
    LogCapture quiet;
    FrameTimes times;
    int unfinished = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto language = test::StartEnglish();
        auto app = std::make_unique<test::TestApp>(kFrame, 5);
        auto room = std::make_unique<test::Room>(app->root(), GameType::SINGLEPLAYER,
                                                 "EARLY BIRDS#CATCH#THE WORM");
        for (const char* name : {"ADA", "BORIS", "CLEO"}) {
            auto* bot = room->engine->GeneratePlayer<BoardBot>(
                static_cast<FrameColor>(room->engine->InGamePlayers().size()), name, "Avatars/bot",
                0);
            bot->board = room->engine->Board();
            // Points at the room's own list rather than a copy, so the bot must not outlive the
            // room.
            bot->pieces = &room->wheel.pieces;
        }
        bool done = false;
        // The handler refers to the local done, which is fine because the room is destroyed below
        // before done goes out of scope.
        room->engine->levelCompletedHandler = [&] { done = true; };
        state.ResumeTiming();

        // Twenty simulated minutes, about 72,000 frames at 60 a second, so a level that never
        // completes cannot hang the run.
        const int limit = app->FramesFor(20 * 60);
        for (int frame = 0; frame < limit && !done; ++frame)
            times.Step(*app);
        unfinished += done ? 0 : 1;

        state.PauseTiming();
        room.reset();
        app.reset();
        language.reset();
        state.ResumeTiming();
    }
    times.Report(state);
    // A total over all iterations, not an average. Above 0, the frame figures include levels cut
    // off at the limit.
    state.counters["unfinished_levels"] = unfinished;
}
BENCHMARK(BM_BotLevelToSolution)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
