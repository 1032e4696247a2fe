/*
 * Records a level as text, and helps a replay run it again and compare the two.
 * LevelRecorder::Awake seeds the random generator and starts the input recorder and the answer
 * tap, or, when a replay is set, restores the recorded seed and clocks and records nothing.
 * LevelLogger notes turns, moves, money and board changes, with frames counted from startFrame.
 * Save takes a Snapshot, unhooks the tap and writes the file at most once. The settings in S() are
 * shared by all recorders and read in Awake, so they must be set before the room wakes.
 */
#include "game/level_record/LevelRecord.h"

#include <charconv>
#include <sstream>

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/formats/Base64.h"
#include "engine/io/Files.h"
#include "engine/platform/CrashReport.h"
#include "engine/scene/World.h"
#include "game/board/SentenceLetter.h"
#include "game/board/SentencePanelController.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomSetup.h"
#include "game/game_room/LevelData.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/Globals.h"
#include "game/player_state/Wallet.h"

namespace velmora {
namespace {

// Read wants this exact text as the first line that is not blank, so changing it makes existing
// recordings unreadable.
constexpr const char* kMagic = "velmora-level-recording 1";
// Frames recorded after the level ended: the end's own notes and panels.
constexpr int kFramesAfterEnd = 60;
// How often the crash report's copy of the level is brought up to date.
constexpr int kSnapshotFrames = 60;

struct RecordSettings {
    std::filesystem::path file;
    bool once = false;
    // Not owned: the recording must stay alive for as long as it is set here.
    const LevelRecording* replay = nullptr;
};
RecordSettings& S() {
    static RecordSettings s;
    return s;
}

// The whole text must be one number: "12" and "-3" pass, while "", "12x", " 12" and "+12" fail, as
// does a value too large for long long.
bool ReadInt(const std::string& s, long long& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The type held by the variant picks the wording. These texts are compared word for word by
// FirstDifference, so changing one makes older recordings differ from their replays.
std::string ResultText(const ActionResult& r) {
    if (auto* b = std::get_if<bool>(&r))
        return *b ? "right" : "wrong";
    if (auto* s = std::get_if<std::string>(&r))
        return "letter=" + *s;
    if (auto* p = std::get_if<WheelPiece>(&r))
        return "field=" + std::string(WheelPieceTypeName(p->Type())) + ":" +
               std::to_string(p->Value());
    return "-";
}

}  // namespace

// ---------------------------------------------------------------------------------
// The file

std::string LevelRecording::Write() const {
    std::ostringstream out;
    out << kMagic << "\n";
    out << "seed " << seed << "\n";
    out << "language " << language << "\n";
    // The level type goes out as its number, which Read accepts from 0 to 2; reordering the enum
    // would change what existing files mean.
    out << "level story " << world << " " << level << " " << static_cast<int>(levelType) << " "
        << round << "\n";
    out << "local " << (computerLocalSeat ? "computer" : "human") << "\n";
    out << "wallet " << walletMoney << " " << walletHints << " " << (infinityHints ? 1 : 0) << "\n";
    out << "question " << question.QuestionId() << "\n";
    // Read takes everything after the first space, so the sentence may hold spaces but no line
    // break.
    out << "sentence " << question.Text() << "\n";
    out << "category " << question.Hint() << "\n";
    std::vector<std::string> lines;
    input.Write(lines);
    for (const auto& l : lines)
        out << l << "\n";
    for (const Answer& a : answers) {
        // Read splits an http line on blanks, so a space in the address becomes %20 to keep it one
        // word.
        std::string url;
        for (char c : a.url)
            url += c == ' ' ? std::string("%20") : std::string(1, c);
        // An empty body goes as a dash, because Read refuses a line whose last field is missing.
        out << "http " << a.frame << " " << static_cast<int>(a.result.outcome) << " "
            << a.result.status << " " << (a.result.timedOut ? 1 : 0) << " " << url << " "
            << (a.result.body.empty() ? std::string("-") : Base64::Encode(a.result.body)) << "\n";
    }
    for (const auto& l : log)
        out << "log " << l << "\n";
    return out.str();
}

// After the first line the keys may come in any order. A repeated single-value key replaces the
// earlier one, while log and http lines add up. Absent keys keep the struct's defaults, except the
// sentence, which is required.
std::optional<LevelRecording> LevelRecording::Read(const std::string& text, std::string& error) {
    LevelRecording r;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    long long questionId = Question::kNoFileId;
    std::string sentence, category;
    bool magic = false;
    while (std::getline(in, line)) {
        // Blank lines are counted too, so the number in an error matches the line in the text.
        ++number;
        // getline leaves the carriage return of a Windows line ending, which would spoil the
        // comparisons below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (!magic) {
            if (line != kMagic)
                return fail("not a level recording");
            magic = true;
            continue;
        }
        const auto space = line.find(' ');
        // For a line without a space, substr with npos takes the whole line as the key, and rest
        // stays empty.
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "log") {
            r.log.push_back(rest);
        } else if (key == "sentence") {
            sentence = rest;
        } else if (key == "category") {
            category = rest;
        } else if (key == "language") {
            if (rest.empty() || rest.size() > 8)
                return fail("a language code that does not read");
            r.language = rest;
        } else if (key == "seed") {
            long long v = 0;
            // The upper bound is the largest 32-bit value, so the cast below loses nothing.
            if (!ReadInt(rest, v) || v < 0 || v > 0xffffffffLL)
                return fail("a seed that does not read");
            r.seed = static_cast<std::uint32_t>(v);
        } else if (key == "http") {
            std::istringstream w(rest);
            std::string f, o, st, t, url, body;
            w >> f >> o >> st >> t >> url >> body;
            long long frame = 0, outcome = 0, status = 0, timedOut = 0;
            std::string extra;
            // Each field is read as a word first, so a missing one is empty and fails its check. A
            // seventh word makes w >> extra succeed, which refuses the line as well.
            if (!ReadInt(f, frame) || frame < 0 || !ReadInt(o, outcome) || outcome < 0 ||
                outcome > 2 || !ReadInt(st, status) || status < 0 || status > 999 ||
                !ReadInt(t, timedOut) || url.empty() || body.empty() || (w >> extra))
                return fail("a server answer that does not read");
            Answer a;
            a.frame = frame;
            a.url = url;
            a.result.outcome = static_cast<HttpOutcome>(outcome);
            a.result.status = status;
            a.result.timedOut = timedOut != 0;
            if (body != "-") {
                auto decoded = Base64::Decode(body);
                if (!decoded)
                    return fail("a server answer whose body does not read");
                a.result.body = std::move(*decoded);
            }
            r.answers.push_back(std::move(a));
        } else if (key == "wallet") {
            std::istringstream w(rest);
            std::string a, b, c, extra;
            w >> a >> b >> c;
            long long money = 0, hints = 0, infinity = 0;
            if (!ReadInt(a, money) || money < 0 || money > 0x7fffffffLL || !ReadInt(b, hints) ||
                hints < 0 || hints > 0x7fffffffLL || !ReadInt(c, infinity) || infinity < 0 ||
                infinity > 1 || (w >> extra))
                return fail("a wallet that does not read");
            r.walletMoney = static_cast<int>(money);
            r.walletHints = static_cast<int>(hints);
            r.infinityHints = infinity == 1;
        } else if (key == "local") {
            if (rest != "computer" && rest != "human")
                return fail("the local seat is human or computer");
            r.computerLocalSeat = rest == "computer";
        } else if (key == "question") {
            if (!ReadInt(rest, questionId))
                return fail("a question number that does not read");
        } else if (key == "level") {
            std::istringstream w(rest);
            std::string mode;
            long long world = 0, level = 0, type = 0, round = 0;
            std::string a, b, c, d;
            w >> mode >> a >> b >> c >> d;
            if (mode != "story" || !ReadInt(a, world) || !ReadInt(b, level) || !ReadInt(c, type) ||
                !ReadInt(d, round) || world < 1 || world > 1000 || level < 0 || level > 1000 ||
                type < 0 || type > 2 || round < 0 || round > 100)
                return fail("a level that does not read (only story levels are recorded)");
            r.world = static_cast<int>(world);
            r.level = static_cast<int>(level);
            r.levelType = static_cast<LevelType>(type);
            r.round = static_cast<int>(round);
        } else {
            std::string why;
            // Keys not handled above are offered to the input recording. False means it does not
            // know the line either; true with a text in why means it knew the line but could not
            // read it.
            if (!r.input.ReadLine(line, why))
                return fail("unknown line");
            if (!why.empty())
                return fail(why);
        }
    }
    // Reached without the first line only when the text holds nothing but blank lines, since any
    // other text has failed above. The comma sets error and then yields the null result.
    if (!magic)
        return (error = "empty file", std::nullopt);
    if (sentence.empty())
        return (error = "no sentence", std::nullopt);
    // Built last, because number, sentence and category come on separate lines in any order.
    r.question = Question(static_cast<int>(questionId), sentence, category);
    return r;
}

// Answers are handed out strictly in order, whatever address is asked for. A different address is
// only noted in mismatch, and the recorded answer still goes back, so the replay runs on.
std::optional<HttpResult> RecordedAnswers::StandIn(const std::string& url, std::int64_t& due) {
    if (next_ >= recording_.answers.size()) {
        if (mismatch.empty())
            mismatch = "a request past the recorded answers: " + url;
        HttpResult none;
        none.error = "no recorded answer";
        return none;
    }
    const LevelRecording::Answer& a = recording_.answers[next_++];
    // next_ has already moved on, so the message counts requests from 1. Only the first mismatch
    // is kept, as later ones may merely follow from it.
    if (a.url != url && mismatch.empty())
        mismatch = "request " + std::to_string(next_) + " went to " + url + ", recorded " + a.url;
    // The answer's frame is added to the frame count the recording began with: a clock at 1000 and
    // an answer at 25 make 1025. A later due passed in by the caller is kept.
    due = std::max(due, recording_.input.clock.frameCount + a.frame);
    return a.result;
}

std::string FirstDifference(const std::vector<std::string>& recorded,
                            const std::vector<std::string>& replayed) {
    // The longer length counts, so a log that merely stops early differs too, with "(nothing)" on
    // its side.
    const std::size_t n = std::max(recorded.size(), replayed.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string a = i < recorded.size() ? recorded[i] : "(nothing)";
        const std::string b = i < replayed.size() ? replayed[i] : "(nothing)";
        if (a == b)
            continue;
        // The frame is the recorded line's first word, or the replayed line's once the recorded
        // log has run out: "812 turn 1" gives "frame 812".
        const std::string& at = i < recorded.size() ? a : b;
        const std::string frame = at.substr(0, at.find(' '));
        return "frame " + frame + ", log line " + std::to_string(i + 1) + ": recorded \"" + a +
               "\", replayed \"" + b + "\"";
    }
    return {};
}

// ---------------------------------------------------------------------------------
// The log

void LevelLogger::Add(const std::string& what) {
    // Frames are relative to the level's start: with startFrame 500, something seen in frame 512
    // is written as 12.
    lines.push_back(std::to_string(Time::frameCount() - startFrame) + " " + what);
}

std::string LevelLogger::Board() const {
    auto* board = node()->GetComponentInChildren<SentencePanelController>(true);
    if (!board)
        return "-";
    std::string out;
    // One mark for each tile in slot order: APPLE with only A and E guessed reads "A___E".
    for (const SentenceLetter* tile : board->slotsWithChar)
        out += tile->isGuessed ? tile->character : std::string("_");
    return out;
}

std::string LevelLogger::Money() const {
    std::string m = "money";
    if (engine_)
        for (const auto& p : engine_->InGamePlayers())
            m += " " + std::to_string(p->Money());
    return m;
}

void LevelLogger::Start() {
    Connect();
}

void LevelLogger::Turn() {
    // The count of turn changes is compared, not the seat, so a turn that comes back to the same
    // seat is logged too. turns_ starts at -1, so a count of 0 already gives a first line.
    if (engine_ && engine_->TurnsChanged() != turns_) {
        turns_ = engine_->TurnsChanged();
        Add("turn " + std::to_string(engine_->Turn()));
    }
}

void LevelLogger::Connect() {
    // LateUpdate calls this each frame until the room is found; after that it returns here, so the
    // moves are subscribed to only once.
    if (engine_)
        return;
    engine_ = node()->GetComponent<GameRoomController>();
    if (!engine_)
        return;
    // Each step as the room takes it up: the seat, the step, and the field, letter or
    // verdict of the steps that carry one.
    moves_ = engine_->onPlayerMove.Subscribe([this](const InGamePlayerLocal& p) {
        // First, so that a change of turn stands in the log before the move made in it.
        Turn();
        const AI_bot_state state = p.State();
        const bool carries =
            state == AI_bot_state::spin_wheel || state == AI_bot_state::choose_letter ||
            state == AI_bot_state::choose_vowel || state == AI_bot_state::correct_guess_sentence;
        // The player is matched by address; one not found among the seats is logged as seat 0.
        int seat = 0;
        for (std::size_t i = 0; i < engine_->InGamePlayers().size(); ++i)
            if (engine_->InGamePlayers()[i].get() == &p)
                seat = static_cast<int>(i);
        Add("move " + std::to_string(seat) + " " + std::string(AI_bot_stateName(state)) +
            (carries ? " " + ResultText(p.Action_result()) : ""));
    });
}

void LevelLogger::LateUpdate() {
    if (finished)
        return;
    Connect();
    if (!engine_)
        return;
    Turn();
    // Money after the frame's moves.
    const std::string money = Money();
    // Money is logged when it changes, and also after a move that left it unchanged. The money
    // line then becomes the last one, so an idle next frame adds nothing.
    if (money != money_ || (!lines.empty() && lines.back().find(" move ") != std::string::npos)) {
        money_ = money;
        Add(money);
    }
    const std::string board = Board();
    if (board != board_) {
        board_ = board;
        Add("board " + board);
    }
    // Checked last, so the money and board of the deciding frame stand before the winner. The seat
    // on turn at the end is taken as the winner, and finished is what starts the countdown in
    // LevelRecorder::Update.
    if (engine_->IsLevelOver()) {
        finished = true;
        Add("winner " + std::to_string(engine_->Turn()) + " | " + money);
        // The level ends on a solved board: the whole sentence.
        Add("final " + engine_->GetGameInfo().sentence);
    }
}

// ---------------------------------------------------------------------------------
// Recording

// Notes each server answer as the game gets it.
class LevelRecorder::AnswerTap final : public HttpTap {
  public:
    explicit AnswerTap(const InputRecorder& frames) : frames_(frames) {}
    void Answered(const std::string& url, const HttpResult& result) override {
        answers.push_back({frames_.frame(), url, result});
    }
    std::vector<LevelRecording::Answer> answers;

  private:
    // Held by reference: input_ is declared before answers_ in LevelRecorder, so it is destroyed
    // after the tap that reads it.
    const InputRecorder& frames_;
};

// Constructor and destructor are defined here because the unique_ptr member can delete an
// AnswerTap only where its type is complete.
LevelRecorder::LevelRecorder() = default;
LevelRecorder::~LevelRecorder() {
    // The client was given a bare pointer, so it is cleared before answers_ frees the tap. After a
    // Save answers_ is already empty and the client is left alone.
    if (answers_)
        HttpClient::SetTap(nullptr);
}

void LevelRecorder::RecordTo(std::filesystem::path file, bool once) {
    S().file = std::move(file);
    S().once = once;
}

bool LevelRecorder::Recording() {
    // An empty path means off. With `once` this turns false as soon as the single recording has
    // started, not when it is written.
    return !S().file.empty();
}

void LevelRecorder::ReplayFrom(const LevelRecording* recording) {
    S().replay = recording;
}

void LevelRecorder::Awake() {
    // Added in every case, because a replay needs the log just as a recording does.
    logger = node()->AddComponent<LevelLogger>();
    if (const LevelRecording* replay = S().replay) {
        // Where the recording began: the same draws and the same clocks.
        Random::Seed(replay->seed, replay->seed * 2654435761u + 1);
        FrameLoop::Restore(replay->input.clock);
        // Read after Restore has put the clocks back, so the replay's log counts from the recorded
        // starting frame.
        logger->startFrame = Time::frameCount();
        return;
    }
    if (S().file.empty())
        return;
    file_ = S().file;
    // Cleared at the start rather than at the save, so a room that wakes later does not write over
    // the same file.
    if (S().once)
        S().file.clear();
    // The description as the room starts it: by the time the recording is written, the
    // summary may have put the next level's in place.
    if (Globals* g = Globals::Instance())
        if (auto* story = dynamic_cast<const StoryModeLevelData*>(g->levelData.get())) {
            // Other modes leave this false: they are still recorded for the crash report's copy,
            // but Save writes no file for them.
            story_ = true;
            start_.world = story->WorldID();
            start_.level = story->LevelID();
            start_.levelType = story->LevelType();
            start_.round = story->Round();
        }
    // Read now, because hints used during the level change the wallet.
    start_.money = Wallet::Money();
    start_.hints = Wallet::Hints();
    start_.infinityHints = Wallet::InfinityHints();
    // A seed of its own, drawn from the run's generator, so the level can be started
    // again from a few digits.
    seed_ = static_cast<std::uint32_t>(Random::General().Below(std::uint64_t{1} << 32));
    // The second value follows from the first in wrapping 32-bit arithmetic, so the file needs
    // only one number: seed 1 gives 2654435762. The replay branch above must use the same formula,
    // or its draws part from the recorded ones.
    Random::Seed(seed_, seed_ * 2654435761u + 1);
    if (World* w = node()->world())
        input_ = std::make_unique<InputRecorder>(*w);
    // Without a world there is no input recorder, and Update and Save then do nothing.
    if (input_) {
        answers_ = std::make_unique<AnswerTap>(*input_);
        HttpClient::SetTap(answers_.get());
    }
    logger->startFrame = Time::frameCount();
}

// Copies the current state and changes nothing, so Update can call it again and again before Save
// does. A part that is absent leaves its fields at their defaults.
LevelRecording LevelRecorder::Snapshot() const {
    LevelRecording r;
    r.seed = seed_;
    if (LanguageController* lang = LanguageController::Current())
        r.language = lang->Language();
    r.world = start_.world;
    r.level = start_.level;
    r.levelType = start_.levelType;
    r.round = start_.round;
    r.walletMoney = start_.money;
    r.walletHints = start_.hints;
    r.infinityHints = start_.infinityHints;
    if (auto* engine = node()->GetComponent<GameRoomController>()) {
        // The puzzle is taken from the running room by its text, so it is written without a file
        // number.
        r.question = Question(Question::kNoFileId, engine->GetGameInfo().sentence,
                              engine->GetGameInfo().hint);
    }
    if (auto* setup = node()->GetComponent<GameRoomSetup>())
        r.computerLocalSeat = setup->computerLocalSeat;
    if (input_)
        r.input = input_->recording();
    if (answers_)
        r.answers = answers_->answers;
    if (logger)
        r.log = logger->lines;
    return r;
}

void LevelRecorder::Update() {
    // The increment stands last, so frames count towards the next snapshot only while recording
    // with the crash report installed.
    if (input_ && !saved_ && CrashReport::Installed() && ++sinceSnapshot_ >= kSnapshotFrames) {
        // What a crash report carries: the level up to a second ago.
        sinceSnapshot_ = 0;
        CrashReport::SetAttachment(Snapshot().Write());
    }
    if (!input_ || saved_ || !logger || !logger->finished)
        return;
    // afterEnd_ is -1 until the level has ended. It then starts at 60 and drops in the same
    // Update, so Save runs in the 60th Update, counting the one that saw the end.
    if (afterEnd_ < 0)
        afterEnd_ = kFramesAfterEnd;
    if (--afterEnd_ <= 0)
        Save();
}

void LevelRecorder::OnDestroy() {
    // Covers a room left before the level ended; after a normal end saved_ makes this call do
    // nothing.
    Save();
}

void LevelRecorder::Save() {
    if (!input_ || saved_)
        return;
    saved_ = true;
    // Must come before the resets below, since it copies the input and the answers out of the
    // objects they free.
    const LevelRecording r = Snapshot();
    input_.reset();
    // Unhooked before the tap is freed, so the client is not left with a dangling pointer.
    HttpClient::SetTap(nullptr);
    answers_.reset();
    // Replays start story levels only; the other modes need their seats and the
    // server's answers, which the recording does not carry yet.
    if (!story_) {
        Log::Info("Level recording: only story levels are recorded");
        return;
    }
    if (!Files::WriteAtomic(file_, r.Write()))
        Log::Warning("Level recording cannot be written to " + file_.string());
}

}  // namespace velmora
