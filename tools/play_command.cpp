// velmora-tool play --script FILE: a level played move by move from a script, without
// the wheel's physics: the room's own turn engine, board and money rules, with each
// seat's moves (the field it lands on, its letter, a vowel, a solution, a pass, a
// hint, a time-out) named in the script. Prints the same normalised log as a replay.
//
// A script, one statement a line ("#" starts a comment line):
//   language en
//   sentence THE CAT SAT         the puzzle ("|" breaks board lines)
//   category ANIMALS
//   hints 1                      the human's hints in stock (default 0)
//   seat human [MONEY]           seats in turn order, starting money optional
//   seat computer PROFILE [MONEY]
//   seat remote [MONEY]
//   spin FIELD [LETTER]          moves, each by the seat on turn
//   vowel LETTER | solve TEXT | pass | hint | timeout
// A move the room does not allow now (a vowel without the money, a hint without a
// hint) is logged as refused and the script goes on.
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "engine/backend/headless/HeadlessApp.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "game/board/SentenceLetter.h"
#include "game/board/SentencePanelController.h"
#include "game/game_room/GameRoomController.h"
#include "game/level_record/LevelRecord.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"
#include "game/localization/TextCase.h"
#include "game/wheel/WheelManager.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

// Plays one level from a text script, frame by frame, against the real room engine with a scripted
// panel, wheel, wallet and computer or remote seats. ReadScript turns the text into a Script;
// Player::Run builds the room and then, after each frame, calls Act, which lets HumanStep or
// SeatStep play the next move. The scripted parts note what the room asks for, and those two
// methods answer only when it has asked. A move that needs several steps waits in pending_ between
// frames, on both paths. The log is collected in LevelLogger and printed once the loop ends.
constexpr const char* kUsageText = "play --script FILE";

struct Move {
    int line = 0;
    std::string kind;  // spin vowel solve pass hint timeout
    std::optional<WheelPiece> field;
    std::string letter;
    std::string text;
};

struct Seat {
    std::string kind;  // human computer remote
    std::string profile;
    int money = 0;
};

// moves is one queue for all seats: whoever is on turn takes the front one, so the script's order
// alone decides who plays what.
struct Script {
    std::string language = "en";
    std::string sentence, category;
    int hints = 0;
    std::vector<Seat> seats;
    std::deque<Move> moves;
};

// Gives either a complete script or nullopt with error filled in. Word counts are tested along
// with the key, so "hints 1 2", for example, matches no earlier branch and falls through to the
// final "cannot read" one.
std::optional<Script> ReadScript(const std::string& text, std::string& error) {
    Script s;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // stoi throws on text without a number or beyond int, hence the catch; comparing used with the
    // length refuses "12x", and negative numbers are refused as well.
    auto number_of = [](const std::string& w, int& v) {
        try {
            std::size_t used = 0;
            v = std::stoi(w, &used);
            return used == w.size() && v >= 0;
        } catch (...) {
            return false;
        }
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#')
            continue;
        std::string rest;
        std::getline(words, rest);
        // With nothing but spaces left, find_first_not_of gives npos and the erase empties rest,
        // so a "solve" followed by blanks is refused as unreadable.
        rest.erase(0, rest.find_first_not_of(' '));
        std::vector<std::string> w;
        {
            std::istringstream r(rest);
            std::string x;
            while (r >> x)
                w.push_back(x);
        }
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (key == "language" && w.size() == 1) {
            s.language = w[0];
        } else if (key == "sentence" && !rest.empty()) {
            s.sentence = rest;
            for (char& c : s.sentence)
                if (c == '|')
                    c = '#';
        } else if (key == "category") {
            s.category = rest;
        } else if (key == "hints" && w.size() == 1) {
            if (!number_of(w[0], s.hints))
                return fail("hints wants a count");
        } else if (key == "seat" && !w.empty()) {
            Seat seat;
            seat.kind = w[0];
            // next is the index where money may stand: 1 after human or remote, 2 after a
            // computer's profile. "seat computer easy 500" has three words after the key, so w[2]
            // is read as 500; a fourth word would be an error.
            std::size_t next = 1;
            if (seat.kind == "computer") {
                if (w.size() < 2)
                    return fail("a computer seat names its profile");
                seat.profile = w[1];
                next = 2;
            } else if (seat.kind != "human" && seat.kind != "remote") {
                return fail("a seat is human, computer PROFILE or remote");
            }
            if (w.size() > next + 1 || (w.size() == next + 1 && !number_of(w[next], seat.money)))
                return fail("a seat's money is a whole amount");
            // Run picks each seat's colour by index from a table of four.
            if (s.seats.size() >= 4)
                return fail("four seats at most");
            s.seats.push_back(seat);
        } else if (key == "spin" && (w.size() == 1 || w.size() == 2)) {
            Move m;
            m.line = number;
            m.kind = key;
            auto type = WheelPieceTypeFromName(w[0]);
            if (!type)
                return fail("no wheel field named \"" + w[0] + "\"");
            m.field = WheelManager::Find().GetWheelPiece(static_cast<int>(*type));
            if (w.size() == 2)
                m.letter = w[1];
            s.moves.push_back(m);
        } else if (key == "vowel" && w.size() == 1) {
            s.moves.push_back({number, key, std::nullopt, w[0], {}});
        } else if (key == "solve" && !rest.empty()) {
            s.moves.push_back({number, key, std::nullopt, {}, rest});
        } else if ((key == "pass" || key == "hint" || key == "timeout") && w.empty()) {
            s.moves.push_back({number, key, std::nullopt, {}, {}});
        } else {
            return fail("cannot read \"" + line + "\"");
        }
    }
    if (s.sentence.empty())
        return (error = "the script names no sentence", std::nullopt);
    if (s.seats.empty())
        return (error = "the script seats nobody", std::nullopt);
    return s;
}

// The bottom panel as the script sees it: what is up and where its presses go.
class ScriptPanel final : public IGameRoomBottomPanel {
  public:
    enum class Up { None, Buttons, Vowels, Consonants, Solving };
    Up up = Up::None;
    bool vowelActive = false, spinActive = false, hintActive = false;
    LetterHandler onLetter;
    Action onAccept, onTimesOut;

    // vowelActive and spinActive keep their old values here, so they mean something only while up
    // is Buttons.
    void HideAll() override {
        up = Up::None;
        hintActive = false;
    }
    void ShowInputButtons(bool vowel, bool spin, bool, bool) override {
        up = Up::Buttons;
        vowelActive = vowel;
        spinActive = spin;
    }
    void ShowVowelsKeyboard(LetterHandler onSelected, Action) override {
        up = Up::Vowels;
        onLetter = std::move(onSelected);
    }
    void ShowConsonantsKeyboard(LetterHandler onSelected) override {
        up = Up::Consonants;
        onLetter = std::move(onSelected);
    }
    void ShowSolvingKeyboard(Action accept, Action) override {
        up = Up::Solving;
        onAccept = std::move(accept);
    }
    void DisableLetter(const std::string&) override {}
    void ShowMessage(const MessageData&) override {}
    void HideMessage() override {}
    void ShowNotification(std::shared_ptr<const ActionNotifications::IActionData>) override {}
    void ShowWaitForMovePanel() override {}
    // Nobody is there to press start, so the room is let go at once, inside this call.
    void ShowWaitToStartPanel(int, Action start) override {
        if (start)
            start();
    }
    void SetupTime(float, TimerSize, Action timesOut) override { onTimesOut = std::move(timesOut); }
    void ShowTimer() override {}
    void StartTimer() override {}
    void PauseTimer() override {}
    void HideTimer() override {}
    void ActivateHintButton() override { hintActive = true; }
    void HideHint() override { hintActive = false; }
    void ChangeColor(FrameColor) override {}
};

// The wheel without its physics: it lands where the script says.
class ScriptWheel final : public IGameRoomWheel {
  public:
    bool shown = false;
    IGameRoomWheel::PieceHandler handler;
    void InitializeWheel(GameType gameType, LevelType levelType) override {
        pieces_ = WheelManager::Find().LoadWheel(WheelLoader::WheelTypeId(gameType, levelType));
    }
    void HideOnStart() override { shown = false; }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    Subscription SubscribePieceSelected(PieceHandler h) override {
        handler = std::move(h);
        return Subscription([this] { handler = nullptr; });
    }
    const std::vector<WheelPiece>& WheelPieces() const override { return pieces_; }

  private:
    std::vector<WheelPiece> pieces_;
};

class ScriptWallet final : public IGameRoomWallet {
  public:
    int hints = 0;
    bool ConsumeHints(int n) override {
        if (hints < n)
            return false;
        hints -= n;
        return true;
    }
    void AddHints(int n) override { hints += n; }
    void SavePreferences() override {}
};

// A computer or remote seat: its steps come from the script when the room asks.
class ScriptedSeat final : public InGamePlayerLocal, public IPlayerAI {
  public:
    ScriptedSeat() { isBot = true; }
    // Raised when the room asks for a move, lowered by DisableAI or when SeatStep takes it up;
    // while it is down the script is not read for this seat.
    bool wantsMove = false;
    bool HaveNextMove() const override { return true; }
    void SetMoveID(int) override {}
    void AIMove() override { wantsMove = true; }
    void EnableAI() override { wantsMove = true; }
    void DisableAI() override { wantsMove = false; }
    void EndTurn() override { state = AI_bot_state::unknown_minus_2; }
    void ResetState() override {
        state = AI_bot_state::unknown_minus_1;
        action_result = std::monostate{};
    }
    // state and action_result must both be in place before ProcessPlayerMove, since that call is
    // passed nothing and the move exists only in these two fields.
    void Step(AI_bot_state s, ActionResult r) {
        state = s;
        action_result = std::move(r);
        if (gameRoomController)
            gameRoomController->ProcessPlayerMove();
    }
};

// Runs one script against one room. app_, engine_, board_ and logger_ are borrowed pointers that
// are valid only inside Run; the panel, wheel and wallet are owned here and lent to the room, so
// they must outlive it.
class Player {
  public:
    Player(Script script, std::ostream& out) : s_(std::move(script)), out_(out) {}

    int Run();

  private:
    bool Act();
    bool HumanStep(InGamePlayerLocal& human);
    bool SeatStep(ScriptedSeat& seat);
    // Adds the tool's own remarks to the room's log, numbered by frames since the logger's start:
    // at frame 130 with a start at 100 the line begins with "30". Without a logger it does
    // nothing.
    void Note(const std::string& what) {
        if (logger_)
            logger_->lines.push_back(std::to_string(Time::frameCount() - logger_->startFrame) +
                                     " " + what);
    }
    std::string Solution(const std::string& text) const;
    void TypeSolution(const std::string& text);

    Script s_;
    std::ostream& out_;
    HeadlessApp* app_ = nullptr;
    GameRoomController* engine_ = nullptr;
    SentencePanelController* board_ = nullptr;
    LevelLogger* logger_ = nullptr;
    ScriptPanel panel_;
    ScriptWheel wheel_;
    ScriptWallet wallet_;
    std::optional<Move> pending_;  // a move between its steps
    std::string error_;
};

// Brings a text down to its upper-case characters so that spacing and line breaks don't count in a
// comparison: "the cat|sat" becomes "THECATSAT". Dropping single bytes keeps UTF-8 intact, as
// these three never occur inside a longer character.
std::string Player::Solution(const std::string& text) const {
    std::string upper = ToUpper(text, s_.language);
    std::string out;
    for (char c : upper)
        if (c != ' ' && c != '#' && c != '|')
            out += c;
    return out;
}

void Player::TypeSolution(const std::string& text) {
    // The letters of the text, tile by tile; hidden tiles take theirs.
    std::vector<std::string> letters;
    const std::string upper = ToUpper(text, s_.language);
    for (std::size_t i = 0; i < upper.size();) {
        const unsigned char c = static_cast<unsigned char>(upper[i]);
        // The first byte tells how long a UTF-8 character is: "Ł" begins with 0xC5, which is below
        // 0xE0, so two bytes are taken. Letters must stay whole, as each one stands for a tile.
        const std::size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        std::string letter = upper.substr(i, n);
        i += n;
        if (letter != " " && letter != "#" && letter != "|")
            letters.push_back(letter);
    }
    board_->FindFirstFreeSlotToSolveSentence();
    std::size_t k = 0;
    for (SentenceLetter* tile : board_->slotsWithChar) {
        if (k >= letters.size())
            break;
        if (!tile->isGuessed)
            board_->SetSolvingCharacter(letters[k]);
        // k moves on over guessed tiles too, which keeps text and board in step: for CAT with the
        // A already open, only C and T are sent. A text shorter than the board leaves the
        // remaining tiles unfilled.
        ++k;
    }
}

// Advances the human's turn by at most one step per call and tells whether it acted. A spin on a
// paying field takes at least three calls: the button click, the wheel landing, then the
// consonant. A move already begun is finished before another is taken from the queue.
bool Player::HumanStep(InGamePlayerLocal& human) {
    (void)human;
    using Up = ScriptPanel::Up;
    if (pending_) {
        const Move m = *pending_;
        if (m.kind == "spin" && wheel_.shown && wheel_.handler) {
            if (!WheelHelper::IsLoosingPiece(*m.field) && m.letter.empty()) {
                error_ = "line " + std::to_string(m.line) + ": a field that pays wants a letter";
                return false;
            }
            // The handler is copied because its subscription may end during the call, which sets
            // wheel_.handler to null. A losing field needs no letter, so the move is dropped
            // first; a paying one stays pending for the keyboard.
            auto handler = wheel_.handler;
            if (WheelHelper::IsLoosingPiece(*m.field))
                pending_.reset();
            handler(*m.field);
            return true;
        }
        if (panel_.up == Up::Consonants && m.kind == "spin") {
            pending_.reset();
            panel_.onLetter(ToUpper(m.letter, s_.language));
            return true;
        }
        if (panel_.up == Up::Vowels && m.kind == "vowel") {
            pending_.reset();
            panel_.onLetter(ToUpper(m.letter, s_.language));
            return true;
        }
        if (panel_.up == Up::Solving && m.kind == "solve") {
            pending_.reset();
            TypeSolution(m.text);
            panel_.onAccept();
            return true;
        }
        // The room hasn't reached the next stage of this move yet; the move stays pending and is
        // tried again next frame.
        return false;
    }
    if (panel_.up != Up::Buttons || s_.moves.empty())
        return false;
    Move m = s_.moves.front();
    s_.moves.pop_front();
    if (m.kind == "spin") {
        // The move has already left the queue, so a refusal uses it up and the script goes on with
        // the next one. Returning true counts as progress and resets the idle counter.
        if (!panel_.spinActive)
            return Note("refused spin"), true;
        pending_ = m;
        engine_->OnClickSpinButton();
    } else if (m.kind == "vowel") {
        if (!panel_.vowelActive)
            return Note("refused vowel " + m.letter + " | money " +
                        std::to_string(engine_->CurrentPlayer()->Money())),
                   true;
        pending_ = m;
        engine_->OnClickVowelButton();
    } else if (m.kind == "solve") {
        pending_ = m;
        engine_->OnClickSolveButton();
    } else if (m.kind == "pass") {
        engine_->OnClickPassButton();
    } else if (m.kind == "hint") {
        if (!panel_.hintActive || wallet_.hints <= 0)
            return Note("refused hint"), true;
        Note("hint button");
        engine_->RequestHintUse();
    } else if (m.kind == "timeout") {
        Note("timeout");
        engine_->OnTimesOut();
    }
    return true;
}

// Answers a seat's request with the next scripted move. A spin on a paying field uses two
// requests: the first gets the field, the second the letter held in pending_.
bool Player::SeatStep(ScriptedSeat& seat) {
    if (!seat.wantsMove)
        return false;
    // Lowered before Step, so that a new request raised while the room processes the move isn't
    // wiped out.
    seat.wantsMove = false;
    if (pending_) {
        const Move m = *pending_;
        pending_.reset();
        seat.Step(AI_bot_state::choose_letter, ToUpper(m.letter, s_.language));
        return true;
    }
    if (s_.moves.empty())
        return false;
    Move m = s_.moves.front();
    s_.moves.pop_front();
    if (m.kind == "spin") {
        if (!WheelHelper::IsLoosingPiece(*m.field)) {
            if (m.letter.empty()) {
                error_ = "line " + std::to_string(m.line) + ": a field that pays wants a letter";
                return false;
            }
            pending_ = m;
        }
        seat.Step(AI_bot_state::spin_wheel, *m.field);
    } else if (m.kind == "vowel") {
        // The panel's vowelActive flag is read only for the human, so the price is checked here.
        // After a refusal the request is raised again; otherwise the seat would stay silent, as
        // the room has been given no answer.
        if (seat.Money() < engine_->VowelPrice()) {
            Note("refused vowel " + m.letter + " | money " + std::to_string(seat.Money()));
            seat.wantsMove = true;
            return true;
        }
        seat.Step(AI_bot_state::choose_vowel, ToUpper(m.letter, s_.language));
    } else if (m.kind == "solve") {
        seat.Step(AI_bot_state::correct_guess_sentence,
                  Solution(m.text) == Solution(engine_->GetGameInfo().sentence));
    } else if (m.kind == "pass") {
        seat.Step(AI_bot_state::pass, std::monostate{});
    } else if (m.kind == "timeout") {
        Note("timeout");
        engine_->OnTimesOut();
    } else {
        error_ = "line " + std::to_string(m.line) + ": only the human takes hints";
        return false;
    }
    return true;
}

bool Player::Act() {
    // While the room animates nothing is played, and the frame counts as idle in Run.
    if (engine_->IsAnimating())
        return false;
    InGamePlayerLocal* current = engine_->CurrentPlayer();
    if (!current)
        return false;
    if (auto* seat = dynamic_cast<ScriptedSeat*>(current))
        return SeatStep(*seat);
    return HumanStep(*current);
}

int Player::Run() {
    HeadlessApp app(0.05, 7);
    app_ = &app;
    app.world().maxDeltaTime = 1;
    std::unique_ptr<LanguageController> language;
    LanguageController::ResetForTests();
    language = std::make_unique<LanguageController>(
        s_.language, StringTable::LoadAll(),
        IniFile::FromResource(LanguageController::kCityNamesResource));
    language->Start();
    wallet_.hints = s_.hints;

    Node& root = app.world().sceneRoot();
    Node* room = root.AddChild("GameRoom");
    room->AddChild("Players");
    board_ = SentencePanelController::Build(*room);
    board_->SetAlphabet(LettersArrays::GetVowelsArray(), LettersArrays::GetConsonantsArray());
    // The log first: it hears the room's very first steps.
    logger_ = room->AddComponent<LevelLogger>();
    logger_->startFrame = Time::frameCount();
    engine_ = room->AddComponent<GameRoomController>();
    engine_->SetWheel(&wheel_);
    engine_->SetBottomPanel(&panel_);
    engine_->SetWallet(&wallet_);
    GameInfo info;
    info.sentence = ToUpper(s_.sentence, s_.language);
    info.hint = ToUpper(s_.category, s_.language);
    engine_->SetGameInfo(info);
    engine_->createPlayers = [this] {
        static constexpr FrameColor colors[] = {FrameColor::BLUE, FrameColor::YELLOW,
                                                FrameColor::GREEN, FrameColor::VIOLET};
        // The seats are created in script order, and their names join kind and index, such as
        // "human0". A computer's profile isn't passed on: it appears only in the seats line below.
        for (std::size_t i = 0; i < s_.seats.size(); ++i) {
            const Seat& seat = s_.seats[i];
            const std::string name = seat.kind + std::to_string(i);
            if (seat.kind == "human")
                engine_->GeneratePlayer<InGamePlayerLocal>(colors[i], name, "", seat.money);
            else
                engine_->GeneratePlayer(std::make_unique<ScriptedSeat>(), colors[i], name, "",
                                        seat.money);
        }
    };
    std::string seats = "seats";
    for (const Seat& seat : s_.seats)
        seats += " " + seat.kind + (seat.profile.empty() ? "" : ":" + seat.profile);
    out_ << seats << "\n";

    // Each step waits for the room to ask; a level that no longer moves ends the run.
    int idle = 0;
    const int kMaxIdleFrames = app.FramesFor(60);
    while (!engine_->IsLevelOver() && error_.empty() && idle < kMaxIdleFrames) {
        app.StepFrame();
        // The stock is compared across Act alone, so a hint that the move consumes is logged right
        // after it: "hints 0" when the last one went.
        const int hints = wallet_.hints;
        if (Act())
            idle = 0;
        else
            ++idle;
        if (wallet_.hints != hints)
            Note("hints " + std::to_string(wallet_.hints));
        // With the script played out, three idle frames without animation are enough to stop,
        // instead of waiting for kMaxIdleFrames.
        if (s_.moves.empty() && !pending_ && !engine_->IsAnimating() && !engine_->IsLevelOver() &&
            idle > 2)
            break;
    }
    app.StepFrame();  // the last move's log line
    for (const auto& line : logger_->lines)
        out_ << line << "\n";
    int code = kOk;
    if (!error_.empty()) {
        out_ << "error " << error_ << "\n";
        code = kProblems;
    } else if (engine_->IsLevelOver() && (!s_.moves.empty() || pending_)) {
        // A pending move has left the queue, so it is counted on top, and its line is the one
        // reported because it comes earlier in the script: two queued and one pending make 3.
        out_ << "error the level ended with " << s_.moves.size() + (pending_ ? 1 : 0)
             << " moves of the script unplayed (line "
             << (pending_ ? pending_->line : s_.moves.front().line) << ")\n";
        code = kProblems;
    } else if (!engine_->IsLevelOver()) {
        // The level may stay unfinished: "open" with an empty queue ends with kOk, while "stuck"
        // means that moves were left when the idle limit was reached, and gives kProblems.
        out_ << "end of script, board " << (s_.moves.empty() ? "open" : "stuck") << "\n";
        if (!s_.moves.empty())
            code = kProblems;
    }
    // The room is destroyed while the panel, wheel, wallet and language controller still exist,
    // and one more frame is stepped before the controller goes. engine_, board_ and logger_ must
    // not be used after this.
    Destroy(room);
    app.StepFrame();
    language.reset();
    return code;
}

int RunPlay(CommandContext& ctx) {
    if (ctx.args.size() != 2 || ctx.args[0] != "--script") {
        ctx.err << "usage: velmora-tool " << kUsageText << "\n";
        return kUsage;
    }
    auto text = Files::ReadAll(ctx.args[1]);
    if (!text) {
        ctx.err << "velmora-tool play: cannot read " << ctx.args[1] << "\n";
        return kUsage;
    }
    std::string error;
    auto script = ReadScript(*text, error);
    if (!script) {
        ctx.err << "velmora-tool play: " << ctx.args[1] << ": " << error << "\n";
        return kUsage;
    }
    Player player(std::move(*script), ctx.out);
    return player.Run();
}

const bool registered = RegisterCommand("play", kUsageText, RunPlay);

}  // namespace
}  // namespace velmora::tool
