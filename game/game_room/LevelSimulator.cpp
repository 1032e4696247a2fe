/*
 * Plays story levels between computer players without a screen and counts how they end. The
 * constructor redirects shared state of the run, such as the save folder, settings, analytics and
 * the fixed step, and the destructor puts back what was saved. PlayLevel builds a room, steps
 * frames until the engine reports the level complete or the time limit is reached, then removes
 * the room; Play adds up the results. Because that state is process-wide, two simulators alive at
 * once would overwrite each other's.
 */
#include "game/game_room/LevelSimulator.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>

#include "engine/backend/headless/HeadlessApp.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/formats/Ini.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/io/Settings.h"
#include "engine/platform/Analytics.h"
#include "game/board/SentencePanelController.h"
#include "game/content/QuestionsData.h"
#include "game/content/QuestionsManager.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomSetup.h"
#include "game/game_room/LevelData.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"
#include "game/player_state/AvatarsManager.h"
#include "game/player_state/Globals.h"
#include "game/player_state/NamesManager.h"
#include "game/wheel/WheelManager.h"

namespace velmora {
namespace {

class NoAnalytics final : public IAnalytics {
  public:
    void DesignEvent(std::string_view, std::optional<float>) override {}
    void ProgressionEvent(ProgressionStatus, std::string_view, std::string_view) override {}
};

// The wheel's fields without its view: what the opponents draw from.
class LayoutWheel final : public IGameRoomWheel {
  public:
    void InitializeWheel(GameType gameType, LevelType levelType) override {
        const int type = WheelLoader::WheelTypeId(gameType, levelType);
        auto it = layouts_.find(type);
        // A layout is loaded once for its type and kept, so later levels of the same type reuse
        // it.
        if (it == layouts_.end())
            it = layouts_.emplace(type, WheelManager::Find().LoadWheel(type)).first;
        // Map nodes do not move on insertion, so this pointer stays valid when further types are
        // loaded.
        pieces_ = &it->second;
    }
    void HideOnStart() override {}
    void Show() override {}
    void Hide() override {}
    Subscription SubscribePieceSelected(PieceHandler) override { return {}; }
    const std::vector<WheelPiece>& WheelPieces() const override {
        static const std::vector<WheelPiece> none;
        return pieces_ ? *pieces_ : none;
    }

  private:
    std::map<int, std::vector<WheelPiece>> layouts_;
    const std::vector<WheelPiece>* pieces_ = nullptr;
};

std::filesystem::path FreshFolder() {
    static int counter = 0;
    std::error_code ec;
    const auto base = std::filesystem::temp_directory_path(ec);
    for (;;) {
        auto path = base / ("velmora-simulate-" + std::to_string(::getpid()) + "-" +
                            std::to_string(++counter));
        // create_directories returns false without an error when the folder already exists, so the
        // loop tries the next number; a real error gives an empty path.
        if (std::filesystem::create_directories(path, ec))
            return path;
        if (ec)
            return {};
    }
}

}  // namespace

struct LevelSimulator::Impl {
    Options options;
    std::filesystem::path previousFolder;
    bool previousMemoryOnly = false;
    double previousFixedStep = 0.02;
    std::filesystem::path folder;
    std::unique_ptr<HeadlessApp> app;
    std::unique_ptr<LanguageController> language;
    LayoutWheel wheel;
    AvatarsManager avatars;
    NamesManager names;
    std::vector<std::string> vowels, consonants;
    // The opponents' draws. The board's reveal order also draws from the general
    // generator, at times that follow the frames; with their own generator the
    // opponents play the same levels whatever the frame size.
    RandomGenerator decisions;
    bool ready = false;
};

LevelSimulator::LevelSimulator(Options options) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.options = std::move(options);
    if (s.options.frameTime <= 0)
        s.options.frameTime = 0.5;

    // The old values are saved before they are replaced, and the app is built after the switch so
    // that what it starts already meets the new folder and settings. An empty folder means none
    // could be made, and the old path then stays.
    s.previousFolder = PersistentData::Path();
    s.folder = FreshFolder();
    if (!s.folder.empty())
        PersistentData::SetPath(s.folder);
    // The name rotation moves three times a level; a file write each time was most of
    // a level's cost.
    s.previousMemoryOnly = Settings::MemoryOnly();
    Settings::UseMemoryOnly(true);
    Analytics::Install(std::make_unique<NoAnalytics>());

    s.app = std::make_unique<HeadlessApp>(s.options.frameTime, s.options.seed);
    // Larger frames than the game's: the clamp must not shorten them.
    s.app->world().maxDeltaTime = std::max(s.app->world().maxDeltaTime, s.options.frameTime);
    // Fixed steps drive only the solving highlight's pulse, which nobody sees here; at
    // the game's 0.02 s they would cost a walk of the whole room fifty times a second.
    s.previousFixedStep = Time::fixedDeltaTime();
    // The step reads back in single precision; the usual one goes back exactly.
    if (static_cast<float>(s.previousFixedStep) == 0.02f)
        s.previousFixedStep = 0.02;
    // With the usual 0.02 and frames of 0.5 the step becomes 0.5, about one fixed step a frame; a
    // longer step already in use is kept.
    Time::SetFixedDeltaTime(std::max(s.previousFixedStep, s.options.frameTime));

    LanguageController* current = LanguageController::Current();
    if (current && current->Language() != s.options.language) {
        // Current is asked again because the reset may have removed the controller; one that is
        // still there is kept, with a warning if its language still differs.
        LanguageController::ResetForTests();
        current = LanguageController::Current();
    }
    if (!current) {
        s.language = std::make_unique<LanguageController>(
            s.options.language, StringTable::LoadAll(),
            IniFile::FromResource(LanguageController::kCityNamesResource));
        s.language->Start();
    } else if (current->Language() != s.options.language) {
        Log::Warning("Simulation: the run's language stays " + current->Language());
    }
    s.vowels = LettersArrays::GetVowelsArray();
    s.consonants = LettersArrays::GetConsonantsArray();

    Globals* globals = Globals::Instance();
    if (globals)
        globals->levelData =
            std::make_shared<StoryModeLevelData>(s.options.world, 0, s.options.levelType, 0);
    // Globals may seed the general generator from the platform: the run's seed wins.
    Random::Seed(s.options.seed, s.options.seed * 2654435761u + 1);
    // Seeded from the same option, so a run can be repeated, but with bits changed so that this
    // generator starts from a different seed.
    s.decisions.Seed(s.options.seed ^ 0x5bd1e995u);

    QuestionsManager* questions = QuestionsManager::Instance();
    // The position moves on every level; in memory, like the settings.
    if (questions)
        questions->UseOrderStore(std::make_shared<MemoryQuestionOrderStore>());
    const std::string& lang = LanguageController::Instance().Language();
    // Questions in the fallback language are enough when the chosen language has none.
    s.ready = globals && questions &&
              (questions->GetTotalWorlds(lang) > 0 ||
               questions->GetTotalWorlds(QuestionsManager::kFallbackLanguage) > 0);
}

LevelSimulator::~LevelSimulator() {
    Impl& s = *impl_;
    // The app goes first, as its scene can still refer to the wheel, the managers and the language
    // held here.
    s.app.reset();
    Time::SetFixedDeltaTime(s.previousFixedStep);
    s.language.reset();
    Analytics::Install(nullptr);
    Settings::UseMemoryOnly(s.previousMemoryOnly);
    if (!s.folder.empty()) {
        PersistentData::SetPath(s.previousFolder);
        std::error_code ec;
        std::filesystem::remove_all(s.folder, ec);
    }
}

bool LevelSimulator::Ready() const {
    return impl_->ready;
}

LevelSimulator::Level LevelSimulator::PlayLevel() {
    Impl& s = *impl_;
    Level result;
    if (!s.ready)
        return result;
    Node& root = s.app->world().sceneRoot();
    Node* room = root.AddChild("GameRoom");
    room->AddChild("Players");
    SentencePanelController* board = SentencePanelController::Build(*room);
    board->SetAlphabet(s.vowels, s.consonants);
    auto* engine = room->AddComponent<GameRoomController>();
    engine->SetWheel(&s.wheel);
    auto* setup = room->AddComponent<GameRoomSetup>();
    setup->computerLocalSeat = true;
    // The setup borrows these from Impl, where they serve one level after another, so the
    // opponents' draws carry on from the level before.
    setup->avatars = &s.avatars;
    setup->names = &s.names;
    setup->rng = &s.decisions;

    bool done = false;
    // The same hook GameRoomLevelEnd takes in the game; here it just notes who was on turn and
    // whether the sentence was guessed. It captures locals by reference, so it must be removed
    // before this method returns.
    engine->levelCompletedHandler = [&] {
        done = true;
        result.winner = engine->Turn();
        const InGamePlayerLocal* winner = engine->CurrentPlayer();
        result.byGuess = winner && winner->State() == AI_bot_state::correct_guess_sentence;
    };
    const int limit = s.app->FramesFor(s.options.maxLevelSeconds);
    int frames = 0;
    while (!done && frames < limit) {
        s.app->StepFrame();
        ++frames;
    }
    result.solved = done;
    result.turns = engine->TurnsChanged();
    // Simulated time, not time on the clock: 240 frames of 0.5 give 120 seconds.
    result.seconds = frames * s.options.frameTime;
    engine->levelCompletedHandler = nullptr;
    Destroy(room);
    s.app->StepFrame();  // destruction happens at the end of a frame
    return result;
}

LevelSimulator::Totals LevelSimulator::Play(int games) {
    Totals totals;
    for (int i = 0; i < games; ++i) {
        const Level level = PlayLevel();
        ++totals.games;
        // Turns of unsolved levels count too, so the sum belongs to all games played, not to the
        // solved ones.
        totals.turns += level.turns;
        if (!level.solved)
            continue;
        ++totals.solved;
        // A winner outside the seat range is left out of the seat counts, though the level still
        // counts as solved.
        if (level.winner >= 0 && level.winner < static_cast<int>(totals.seatWins.size()))
            ++totals.seatWins[static_cast<size_t>(level.winner)];
        if (level.byGuess)
            ++totals.solvedByGuess;
    }
    return totals;
}

}  // namespace velmora
