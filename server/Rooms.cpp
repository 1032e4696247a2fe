/*
 * Runs multiplayer word-puzzle rooms of up to four seats: it parses a client's request, finds or
 * creates a room, judges moves, and moves turns on when their time is up. A room is stored as
 * JSON; an operation reads it into a Room, builds the referee's state from that, applies moves
 * there and copies the result back. Changes are made inside callbacks that the store runs while it
 * holds the room, and for a player's move the overdue turns are settled there first. Answers come
 * from kept copies shared between threads under a mutex, completed for the caller with a seat and
 * the time left. A background thread does what falls due when nobody asks.
 */
#include "server/Rooms.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <tuple>

#include "engine/core/Random.h"
#include "engine/formats/Base64.h"
#include "engine/formats/Ini.h"
#include "game/content/QuestionFit.h"
#include "game/content/QuestionsData.h"
#include "game/content/QuestionsLoader.h"
#include "game/game_room/BotProfile.h"
#include "game/localization/LettersArrays.h"
#include "game/localization/Locales.h"
#include "game/localization/TextCase.h"
#include "game/rules/RoomReferee.h"
#include "game/wheel/WheelManager.h"
#include "server/RoomOperations.h"
#include "server/ServerLog.h"
#include "server/Store.h"

namespace velmora::server {

using nlohmann::json;

// Handle fills this from the request body with defaults and limits already applied, so FindGame
// copies the values into a seat without checking them again.
struct FindRequest {
    std::string name;
    int gender = 1;
    int avatar = 0;
    std::string language;
};

namespace {

// Reaching this number starts a waiting room at once; it is also how far computer seats fill a
// room and the largest table friends can ask for.
constexpr int kSeats = 4;
// A finished friends room that one of its players has not unmarked yet is kept this
// long, so that a player who comes back after days still sees how it ended.
constexpr int64_t kListedKeepMs = int64_t{30} * 86400 * 1000;
// A friends room asked for again within this long, before anybody moved, is the same.
constexpr int64_t kSameRoomAgainMs = 30'000;
// The most rooms one games list holds.
constexpr int kListedRooms = 100;
// A list with more moves than this is refused as a whole, before the room is locked.
constexpr size_t kMaxMovesPerRequest = 8;
// Counted in bytes, so a text in a script that takes several bytes per letter reaches the limit
// with fewer letters.
constexpr size_t kMaxTextBytes = 256;
constexpr int kWorlds = 29;
constexpr int kAvatarsPerGender = 12;
// A middling world's opponents: the profile the computer seats play with.
constexpr int kBotWorld = 15;

// The scrambled form of a room's sentence: Base64 without padding, each pair of
// characters swapped; the client undoes it.
std::string Scramble(std::string_view text) {
    // "GAME" encodes to "R0FNRQ==", loses its padding to become "R0FNRQ", and comes out as
    // "0RNFQR" once the pairs are swapped.
    std::string b = Base64::Encode(text);
    while (!b.empty() && b.back() == '=')
        b.pop_back();
    // Stopping at i + 1 leaves the last character of an odd length in its place; swapping twice
    // gives the first text back, so the same loop undoes it.
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        std::swap(b[i], b[i + 1]);
    return b;
}

// Turns the requested code into the one the locale table holds, and an unknown one into "en".
// Matching and the letters cache both use the result as a key, so it has to be settled before
// either is asked.
std::string LanguageOf(const std::string& requested) {
    if (const Locale* l = FindLocaleByCode(requested))
        return std::string(l->code);
    return "en";
}

// The letters of a language, read once per language.
const std::vector<std::string>& Letters(const std::string& language, bool vowels) {
    // The returned reference is used after the lock is gone. That holds because map nodes do not
    // move when others are added, and no entry is erased or changed once it is in.
    static std::mutex mutex;
    static std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>>
        cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(language);
    if (it == cache.end()) {
        const Locale* l = FindLocaleByCode(language);
        // A language without a locale gets the English letters, cached under the code that was
        // asked for.
        std::string display = l ? std::string(l->displayName) : std::string("English (en)");
        auto v = LettersArrays::GetLettersArray(LettersArrays::kVowels, display);
        auto c = LettersArrays::GetLettersArray(LettersArrays::kConsonants, display);
        it = cache.emplace(language, std::make_pair(std::move(v), std::move(c))).first;
    }
    return vowels ? it->second.first : it->second.second;
}

// A question of a random world of the language (English where it has none), one that
// fits the board.
Question PickQuestion(const std::string& language, RandomGenerator& rng) {
    // Draws a world up to 40 times until a question fits the board. A world that is empty in
    // English too uses up an attempt, and after the last one the fixed question at the end is
    // returned, so the caller gets a question in every case.
    QuestionsLoader loader;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int world = rng.Range(1, kWorlds + 1);
        std::string lang = language;
        std::vector<Question> questions = loader.LoadQuestions(QuestionsData(world, lang));
        if (questions.empty()) {
            // The language variable is switched along with the questions, so that the fit check
            // below uses the English alphabet for an English sentence.
            lang = "en";
            questions = loader.LoadQuestions(QuestionsData(world, lang));
        }
        if (questions.empty())
            continue;
        const Question& q = questions[rng.Below(questions.size())];
        if (QuestionFit::Problem(q.Text(), lang, QuestionFit::Alphabet(lang)).empty())
            return q;
    }
    return Question(-1, "VELMORA", "GAME");
}

// Names are numbered from name_0 without gaps, since counting stops at the first missing key: with
// name_0, name_1 and name_3 present the count is 2 and name_3 is never drawn. Without a single
// name a fixed one is returned.
std::string BotName(int gender, RandomGenerator& rng) {
    IniFile names = IniFile::FromResource(gender == 2 ? "NamesFemale" : "NamesMale");
    int count = 0;
    while (names.HasKey("names", "name_" + std::to_string(count)))
        ++count;
    if (count == 0)
        return gender == 2 ? "ANNA" : "ADAM";
    return names.GetString("names", "name_" + std::to_string(rng.Below(count)), "ADAM");
}

// ---------------------------------------------------------------------------------
// A room's state, as kept in the store's JSON.

struct Seat {
    std::string account;   // empty for a computer seat
    std::string socialId;  // friends rooms only
    std::string name;
    int gender = 1;
    int avatar = 0;
    // A computer seat has an empty account, so code that looks for a player by account checks this
    // flag as well.
    bool bot = false;
    // Drawn once when the seat is made and stored, so the computer seat keeps the same character
    // through the game, whichever process plays its next step.
    uint32_t botSeed = 0;
    int money = 0;
    // Turns false when the player has missed too many turns and stays false; the seat keeps its
    // place and its turns are passed at once.
    bool connected = true;
    // Deadlines missed since the last accepted move, which sets it back to 0. In a friends room
    // the first missed deadline already removes the player, without counting here.
    int missed = 0;
};

// The working form of a room while a callback or an answer needs it. Changing it has no effect on
// the store until it is written back with ToJson into the row's state.
struct Room {
    bool friends = false;  // made by a player for friends: long turns, no computer seats
    std::string scrambled, hint, sentence, language;
    std::vector<int> wheel;
    std::vector<Seat> seats;
    // Wire moves in order of play. A move's id is its position plus one, so entries may only be
    // appended: removing or reordering one would break the recognition of moves sent again.
    json moves = json::array();
    int turn = 0;
    bool started = false;
    bool finished = false;
    // Seat index, or -1 while nobody has won and when a room ends because its last player left.
    int winner = -1;
    bool spun = false, bought = false;
    // One flag per board tile, true once the tile is uncovered.
    std::vector<bool> shown;
    std::vector<std::string> used;
    // Milliseconds since the epoch: when the first player sat down, when the current turn runs
    // out, and when a computer seat on turn takes its next step.
    int64_t firstSeatMs = 0, deadlineMs = 0, botNextMs = 0;
    // How far a computer seat has come in its turn: 0 at the start, 1 after a step such as a
    // vowel, 2 after a spin, when only a pass is left.
    int botStage = 0;
};

// The keys must match those in FromJson. A field added here but not there would silently fall back
// to its default at the next read, since missing keys are not an error.
json ToJson(const Room& r) {
    json seats = json::array();
    for (const Seat& s : r.seats)
        seats.push_back({{"account", s.account},
                         {"social_id", s.socialId},
                         {"name", s.name},
                         {"gender", s.gender},
                         {"avatar", s.avatar},
                         {"bot", s.bot},
                         {"bot_seed", s.botSeed},
                         {"money", s.money},
                         {"connected", s.connected},
                         {"missed", s.missed}});
    return {{"friends", r.friends},
            {"scrambled", r.scrambled},
            {"hint", r.hint},
            {"sentence", r.sentence},
            {"language", r.language},
            {"wheel", r.wheel},
            {"seats", seats},
            {"moves", r.moves},
            {"turn", r.turn},
            {"started", r.started},
            {"finished", r.finished},
            {"winner", r.winner},
            {"spun", r.spun},
            {"bought", r.bought},
            {"shown", r.shown},
            {"used", r.used},
            {"first_seat_ms", r.firstSeatMs},
            {"deadline_ms", r.deadlineMs},
            {"bot_next_ms", r.botNextMs},
            {"bot_stage", r.botStage}};
}

// Missing keys take defaults, so a state written before a field existed can still be read. Text
// that is not a JSON object throws StoreError, and a value of the wrong type throws from the JSON
// library; Handle and Tick catch both.
Room FromJson(const std::string& text) {
    Room r;
    json j = json::parse(text, nullptr, false);
    if (!j.is_object())
        throw StoreError("room state is not readable");
    r.friends = j.value("friends", false);
    r.scrambled = j.value("scrambled", "");
    r.hint = j.value("hint", "");
    r.sentence = j.value("sentence", "");
    r.language = j.value("language", "en");
    r.wheel = j.value("wheel", std::vector<int>{});
    for (const json& s : j.value("seats", json::array())) {
        Seat seat;
        seat.account = s.value("account", "");
        seat.socialId = s.value("social_id", "");
        seat.name = s.value("name", "");
        seat.gender = s.value("gender", 1);
        seat.avatar = s.value("avatar", 0);
        seat.bot = s.value("bot", false);
        seat.botSeed = s.value("bot_seed", 0u);
        seat.money = s.value("money", 0);
        seat.connected = s.value("connected", true);
        seat.missed = s.value("missed", 0);
        r.seats.push_back(std::move(seat));
    }
    r.moves = j.value("moves", json::array());
    r.turn = j.value("turn", 0);
    r.started = j.value("started", false);
    r.finished = j.value("finished", false);
    r.winner = j.value("winner", -1);
    r.spun = j.value("spun", false);
    r.bought = j.value("bought", false);
    r.shown = j.value("shown", std::vector<bool>{});
    r.used = j.value("used", std::vector<std::string>{});
    r.firstSeatMs = j.value("first_seat_ms", int64_t{0});
    r.deadlineMs = j.value("deadline_ms", int64_t{0});
    r.botNextMs = j.value("bot_next_ms", int64_t{0});
    r.botStage = j.value("bot_stage", 0);
    return r;
}

rules::RoomRules RulesOf(const Room& r) {
    rules::RoomRules rules;
    rules.sentence = r.sentence;
    rules.language = r.language;
    rules.wheel = r.wheel;
    rules.vowels = Letters(r.language, true);
    rules.consonants = Letters(r.language, false);
    return rules;
}

// Rebuilds the referee's state from a fresh start and lays the stored values over it. Nothing of
// the referee is kept between calls, so a value that must outlive a request has to be copied here
// and back again in Store.
rules::RefereeState RefereeOf(const Room& r, const rules::RoomRules& rules) {
    rules::RefereeState s = rules::RefereeState::Start(rules, static_cast<int>(r.seats.size()));
    // Flags of another length than the board belong to a different set of tiles; the freshly
    // started board is kept then.
    if (r.shown.size() == s.board.shown.size())
        s.board.shown = r.shown;
    s.board.used = r.used;
    for (size_t i = 0; i < r.seats.size(); ++i) {
        s.seats[i].money = r.seats[i].money;
        s.seats[i].connected = r.seats[i].connected;
        s.seats[i].missedTurns = r.seats[i].missed;
    }
    s.turn = r.turn;
    s.spunThisTurn = r.spun;
    s.boughtVowelThisTurn = r.bought;
    s.finished = r.finished;
    s.winner = r.winner;
    return s;
}

// Copies back what the referee decides. The connected flag and missed count are left out on
// purpose of order: Advance changes them in the room after the referee's state was built, and
// copying the older values back would undo that.
void Store(Room& r, const rules::RefereeState& s) {
    r.shown = s.board.shown;
    r.used = s.board.used;
    for (size_t i = 0; i < r.seats.size() && i < s.seats.size(); ++i)
        r.seats[i].money = s.seats[i].money;
    r.turn = s.turn;
    r.spun = s.spunThisTurn;
    r.bought = s.boughtVowelThisTurn;
    r.finished = s.finished;
    r.winner = s.winner;
}

// A move's outcome as the referee reads it: a text unchanged, a number in decimal.
std::string ActionText(const json& v) {
    // Brings an outcome to one spelling, so that 12 and "12" compare as equal when a move is sent
    // again. Null, arrays and objects become an empty text.
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer())
        return std::to_string(v.get<int64_t>());
    if (v.is_number())
        return v.dump();
    return {};
}

// The outcome goes out under two keys, action_result and result, and a move without a letter
// carries an explicit null. NewMove reads these stored keys directly when it compares a repeated
// move, so none of them may be left out.
json WireMoveJson(int id, int state, const json& action, int turn,
                  const std::optional<std::string>& letter) {
    return {
        {"move_id", id},    {"state", state}, {"action_result", action},
        {"result", action}, {"turn", turn},   {"letter", letter ? json(*letter) : json(nullptr)}};
}

int HumansConnected(const Room& r) {
    return static_cast<int>(std::count_if(r.seats.begin(), r.seats.end(),
                                          [](const Seat& s) { return !s.bot && s.connected; }));
}

// Works out the row's due time, which the clock and the readers use to decide whether Advance is
// needed. It has to be called again after each change to the turn, the seats or the clocks.
int64_t DueOf(const Room& r, const RoomOptions& o) {
    if (r.finished)
        return 0;
    if (!r.started) {
        // Zero means never due, so a room without seats or one that is finished does not come up
        // again.
        if (r.seats.empty())
            return 0;
        // With a wait of 10 seconds and the first seat taken at 1,000,000 ms, the room is due at
        // 1,010,000.
        return r.firstSeatMs + int64_t{o.matchWaitSeconds} * 1000;
    }
    int64_t due = r.deadlineMs;
    const Seat& on = r.seats[static_cast<size_t>(r.turn)];
    // A seat whose player has left is due at time 1, long past by any real clock, so its turn is
    // passed on at the next look.
    if (on.bot || !on.connected)
        due = std::min(due, on.bot ? r.botNextMs : int64_t{1});
    // Kept at 1 or more, because 0 would read as never due and the room would stop moving.
    return std::max<int64_t>(due, 1);
}

// The turn moved on: the next seat's clock starts.
void TurnStarted(Room& r, int64_t now, const RoomOptions& o) {
    // Counts from now, not from the deadline that passed, so the next player gets a full turn even
    // when the room was looked at late. The friends flag must be set before this is called.
    r.deadlineMs = now + int64_t{r.friends ? o.friendsTurnSeconds : o.turnSeconds} * 1000;
    r.botStage = 0;
    r.botNextMs = now + static_cast<int64_t>(o.botStepSeconds * 1000);
}

// One step of a computer seat, decided as the story opponents decide: perhaps a
// vowel, then perhaps a solution, else one spin with a consonant, then a pass.
rules::WireMove BotStep(const Room& r, const rules::RoomRules& rules, const rules::RefereeState& s,
                        json& action) {
    // Chooses one move without applying it; Advance applies and records it. The same outcome is
    // returned twice, as text in the move for the referee and as JSON in `action` for the stored
    // list.
    const Seat& seat = r.seats[static_cast<size_t>(r.turn)];
    BotProfile profile;
    profile.Load(kBotWorld, LevelType::Normal);
    // Seeded with the seat's seed alone, so its chances come out the same at each step of the
    // game.
    RandomGenerator chances(seat.botSeed);
    profile.DrawChances(chances);
    // Mixes in the number of moves and the stage, so steps differ but can be computed again from
    // the stored room, with no generator state to save. After 5 moves at stage 0 the added part is
    // 5 * 97 = 485; after a vowel it is 6 * 97 + 1 = 583. Unsigned arithmetic wraps without harm.
    RandomGenerator rng(seat.botSeed * 2654435761u + static_cast<uint32_t>(r.moves.size()) * 97u +
                        static_cast<uint32_t>(r.botStage));
    BoardView view;
    view.notGuessedVowels = s.board.HiddenOf(rules.vowels);
    view.notGuessedConsonants = s.board.HiddenOf(rules.consonants);
    view.usedCharacters = s.board.used;
    view.notGuessedCharactersAmount = s.board.HiddenTiles();
    view.allLettersAmount = static_cast<int>(s.board.tiles.size());
    const int money = s.seats[static_cast<size_t>(r.turn)].money;

    rules::WireMove move;
    if (r.botStage == 0 && !s.boughtVowelThisTurn && money >= rules::kVowelPrice &&
        !view.notGuessedVowels.empty() && rng.Range(0.f, 1.f) <= profile.chance_to_buy_vowels) {
        // No letter chosen means no purchase: control falls through to the solution and the spin
        // in the same step.
        if (auto v = ChooseBotLetter(profile.chance_to_get_correct_vowel, view.notGuessedVowels,
                                     rules.vowels, view.usedCharacters, rng)) {
            move.state = rules::WireKind::ChooseVowel;
            move.action = *v;
            move.letter = *v;
            action = *v;
            return move;
        }
    }
    // Stage 2 skips this block, so after a spin that kept the turn the next step is a pass.
    if (r.botStage <= 1 && !s.spunThisTurn) {
        // The first draw decides whether the seat tries to solve at all, the second whether it
        // gets it right. A wrong try sends a fixed text in place of the sentence.
        if (BotSolvingDraw(profile, view, false, rng)) {
            const bool right = BotSolvingDraw(profile, view, true, rng);
            move.state = rules::WireKind::GuessSentece;
            move.action = right ? r.sentence : rules::kIncorrectSolution;
            action = move.action;
            return move;
        }
        if (!view.notGuessedConsonants.empty()) {
            // Hint fields are left out, so a computer seat never lands on one. A value that is on
            // the wheel several times is listed as often and keeps its greater chance.
            std::vector<int> fields;
            for (int f : rules.wheel)
                if (rules::RoomRules::CashOf(f) != CashType::Hint)
                    fields.push_back(f);
            if (!fields.empty()) {
                const int field = fields[rng.Below(fields.size())];
                move.state = rules::WireKind::SpinWheel;
                move.action = std::to_string(field);
                action = field;
                // A losing field ends the matter without a letter; on the others the spin and its
                // consonant travel as one move.
                if (!rules::IsLosingField(rules::RoomRules::CashOf(field))) {
                    auto c = ChooseBotLetter(profile.chance_get_correct_letter,
                                             view.notGuessedConsonants, rules.consonants,
                                             view.usedCharacters, rng);
                    // The list was found not to be empty above, so there is a hidden consonant to
                    // fall back on.
                    if (!c)
                        c = view.notGuessedConsonants.front();
                    move.letter = *c;
                }
                return move;
            }
        }
    }
    move.state = rules::WireKind::Pass;
    move.action = "true";
    action = true;
    return move;
}

// A room's question, board and wheel; the seats are the caller's.
Room NewRoom(const RoomOptions& options, const std::string& language, uint32_t seed,
             GameType type) {
    // One seed drives the question draw. When the options bring a question source of their own,
    // that is used and the generator stays untouched.
    RandomGenerator rng(seed);
    Room r;
    const Question q =
        options.questionSource ? options.questionSource(language) : PickQuestion(language, rng);
    r.sentence = q.Text();
    r.hint = ToUpper(q.Hint(), language);
    r.scrambled = Scramble(q.Text());
    r.language = language;
    r.wheel = WheelLoader::GetWheel(WheelLoader::WheelTypeId(type, LevelType::Normal));
    // The flags must count the same tiles as the referee's starting board, or RefereeOf would drop
    // them and cover the board again at each read.
    r.shown.assign(rules::BoardState::FromSentence(ToUpper(r.sentence, r.language)).tiles.size(),
                   false);
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------------

RoomService::RoomService(RoomStore& store, const IdentityCheck& identity, RoomOptions options,
                         FriendsStore* friends)
    : store_(store), identity_(identity), friends_(friends), options_(std::move(options)) {
    // Read the shared tables once before any worker thread asks for them.
    (void)Letters("en", true);
    (void)rules::RoomRules::CashOf(1);
}

// The clock thread uses the members of this object, so it must have ended before they go;
// destroying a thread that is still joinable would also terminate the process.
RoomService::~RoomService() {
    StopBackground();
}

// Wall-clock time, because deadlines are stored and must still mean the same after a restart or in
// another process. The option replaces it as a whole.
int64_t RoomService::Now() const {
    if (options_.nowMs)
        return options_.nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The order matters: the body is parsed, the account id checked and the identity verified before
// an operation is looked at. Refusals travel with status 200 and a code in the body; an unknown
// operation gives 400 and an exception 500.
ServiceReply RoomService::Handle(int operation, std::string_view rawBody, std::string_view token) {
    // A terminating zero byte sent along with the text would make the JSON parser reject the whole
    // body.
    if (!rawBody.empty() && rawBody.back() == '\0')
        rawBody.remove_suffix(1);
    json body = json::parse(rawBody, nullptr, false);
    if (!body.is_object())
        return {200, Refusal(RefusalCode::kMalformed)};
    // A missing key, a value that is no string and a text over the limit look the same to the
    // caller: no value. Optional fields then take their default, required ones lead to a refusal.
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = body.find(key);
        if (it == body.end() || !it->is_string() ||
            it->get_ref<const std::string&>().size() > kMaxTextBytes)
            return std::nullopt;
        return it->get<std::string>();
    };
    const std::optional<std::string> account = text("google_id");
    if (!account || !IsAccountId(*account))
        return {200, Refusal(RefusalCode::kMalformed)};
    if (!identity_.Verify(*account, token))
        return {200, Refusal(RefusalCode::kIdentity)};
    auto roomId = [&]() -> std::optional<int64_t> {
        auto it = body.find("room_id");
        if (it == body.end() || !it->is_number_integer())
            return std::nullopt;
        return it->get<int64_t>();
    };
    try {
        switch (static_cast<RoomOperation>(operation)) {
            case RoomOperation::FindGame: {
                FindRequest request;
                request.name = text("name").value_or("");
                if (auto it = body.find("gender"); it != body.end() && it->is_number_integer())
                    request.gender = it->get<int>() == 2 ? 2 : 1;
                // Held between 0 and 1000: -3 becomes 0 and 5000 becomes 1000.
                if (auto it = body.find("avatar"); it != body.end() && it->is_number_integer())
                    request.avatar = std::clamp(it->get<int>(), 0, 1000);
                request.language = LanguageOf(text("language").value_or("en"));
                return FindGame(*account, request);
            }
            case RoomOperation::NewMove: {
                auto id = roomId();
                auto moves = body.find("moves");
                if (!id || moves == body.end() || !moves->is_array())
                    return {200, Refusal(RefusalCode::kMalformed)};
                if (moves->size() > kMaxMovesPerRequest || moves->empty())
                    return {200, Refusal(RoomRefusal::kTooManyMoves)};
                // The list is passed as an untyped pointer that NewMove casts back to json, so it
                // must point at a json value. It belongs to `body`, which outlives the call.
                return NewMove(*account, *id, &*moves);
            }
            case RoomOperation::GetRoomState: {
                auto id = roomId();
                if (!id)
                    return {200, Refusal(RefusalCode::kMalformed)};
                return GetRoomState(*account, *id);
            }
            case RoomOperation::CreateFacebookGame: {
                auto users = body.find("users");
                if (users == body.end() || !users->is_array())
                    return {200, Refusal(RefusalCode::kMalformed)};
                return CreateFriendsRoom(*account, &*users,
                                         LanguageOf(text("language").value_or("en")));
            }
            case RoomOperation::GetWithFriendsGames:
                return FriendsRooms(*account);
            case RoomOperation::UnmarkFriendsGame: {
                auto id = roomId();
                if (!id)
                    return {200, Refusal(RefusalCode::kMalformed)};
                return Unmark(*account, *id);
            }
            default:
                return {400, Refusal(RefusalCode::kUnknownOperation)};
        }
    } catch (const std::exception& e) {
        ServerLog::Error(std::string("rooms: ") + e.what());
        return {500, Refusal(RefusalCode::kServerError)};
    }
}

ServiceReply RoomService::FindGame(const std::string& account, const FindRequest& request) {
    const int64_t now = Now();
    // The counter gives two requests in the same millisecond different seeds; the time keeps them
    // from repeating after a restart of the counter. Multiplication binds tighter than the
    // exclusive or.
    const uint32_t seed = seed_.fetch_add(1) * 2654435761u ^ static_cast<uint32_t>(now);
    RoomRow row = store_.Match(request.language, [&](std::vector<RoomRow>& open, RoomRow& fresh) {
        // Seated already in a room that has not started: the same room again.
        for (size_t i = 0; i < open.size(); ++i) {
            // This pass looks at all open rooms before a seat is taken in the next one. In a
            // single pass, a player waiting in a later room could be given a second seat in an
            // earlier one.
            Room r = FromJson(open[i].state);
            for (const Seat& s : r.seats)
                if (s.account == account && !r.started)
                    return MatchChoice{static_cast<int>(i), false};
        }
        for (size_t i = 0; i < open.size(); ++i) {
            Room r = FromJson(open[i].state);
            // Both loops parse the stored state, since the row itself does not tell how many seats
            // are taken.
            if (r.started || r.seats.size() >= kSeats)
                continue;
            Seat seat;
            seat.account = account;
            seat.name = request.name;
            seat.gender = request.gender;
            seat.avatar = request.avatar;
            r.seats.push_back(seat);
            open[i].state = ToJson(r).dump();
            open[i].updatedMs = now;
            // Set here although Advance may set it again: Advance touches the row only when
            // something changed, which is not so while the room goes on waiting.
            open[i].dueMs = DueOf(r, options_);
            // Reads the row's state, so the new seat must be written into it first. Besides a full
            // room, this also starts one whose wait has run out: a second player who joins after
            // the waiting time plays at once.
            Advance(open[i], now);  // four seats start at once
            return MatchChoice{static_cast<int>(i), true};
        }
        Room r = NewRoom(options_, request.language, seed, GameType::MULTIPLAYER_FAST_GAME);
        Seat seat;
        seat.account = account;
        seat.name = request.name;
        seat.gender = request.gender;
        seat.avatar = request.avatar;
        r.seats.push_back(seat);
        // The waiting time counts from here, and DueOf below reads it.
        r.firstSeatMs = now;
        fresh.state = ToJson(r).dump();
        fresh.open = true;
        fresh.updatedMs = now;
        fresh.dueMs = DueOf(r, options_);
        return MatchChoice{-1, true};
    });
    stored_.fetch_add(1);
    return Answer(row, account, now);
}

// Brings a room up to `now` and tells whether it changed. Callers pass the result on to the
// store's Update, so a room with nothing due is not written. It must run while the store holds the
// room, because it reads and rewrites the row's state.
bool RoomService::Advance(RoomRow& row, int64_t now) {
    if (row.finished)
        return false;
    Room r = FromJson(row.state);
    bool changed = false;
    const rules::RoomRules rules = RulesOf(r);

    if (!r.started) {
        const bool waited = now >= r.firstSeatMs + int64_t{options_.matchWaitSeconds} * 1000;
        const size_t people = r.seats.size();
        // Four players start at once. After the wait two are enough, and a single one when
        // computer seats may fill the rest; without them that player goes on waiting.
        const bool enough =
            people >= kSeats || (waited && (people >= 2 || (options_.fillBots && people >= 1)));
        if (enough) {
            if (options_.fillBots) {
                RandomGenerator rng(static_cast<uint32_t>(row.id * 7919 + now));
                while (r.seats.size() < kSeats) {
                    Seat bot;
                    bot.bot = true;
                    bot.gender = rng.Range(0.f, 1.f) <= 0.5f ? 2 : 1;
                    bot.avatar = static_cast<int>(rng.Below(kAvatarsPerGender));
                    bot.name = BotName(bot.gender, rng);
                    // Lies between 1 and 2^30, so it differs from the 0 that players' seats carry.
                    bot.botSeed = static_cast<uint32_t>(rng.Below(1u << 30)) + 1;
                    r.seats.push_back(bot);
                }
            }
            r.started = true;
            r.turn = 0;
            // Gives the first seat a full turn from now, whatever time was spent waiting.
            TurnStarted(r, now, options_);
            row.open = false;
            changed = true;
        }
    }

    // Deadlines, seats that left, computer seats: as many steps as are due now.
    for (int guard = 0; r.started && !r.finished && guard < 64; ++guard) {
        // Checked before each step, so the room ends as soon as the last player has left and
        // computer seats do not play on alone. The loop is bounded at 64 steps; what is left then
        // waits for the next call.
        if (HumansConnected(r) == 0) {
            r.finished = true;
            r.winner = -1;
            changed = true;
            break;
        }
        Seat& on = r.seats[static_cast<size_t>(r.turn)];
        // Built anew for each step, since the step before may have changed seats and turn in the
        // room.
        rules::RefereeState s = RefereeOf(r, rules);
        const int id = static_cast<int>(r.moves.size()) + 1;
        // With a fast game, the first missed deadline makes the count 1 and the player stays; the
        // second in a row makes it 2 and the seat is given up. From then on its turns end here
        // without waiting for the clock.
        if (!on.bot && (!on.connected || now >= r.deadlineMs)) {
            // A fast game forgives one missed turn; a friends game's turn lasts hours,
            // and a player who let it pass is out of that game.
            if (on.connected && (r.friends || ++on.missed >= 2))
                on.connected = false;
            // Recorded as an ordinary pass so that clients following the move list see the turn go
            // on. It has to come before Store, which changes the turn to the next seat.
            r.moves.push_back(WireMoveJson(id, rules::WireKind::Pass, true, r.turn, std::nullopt));
            rules::PassTurn(s);
            Store(r, s);
            TurnStarted(r, now, options_);
            changed = true;
            continue;
        }
        if (on.bot && now >= r.botNextMs) {
            json action;
            rules::WireMove move = BotStep(r, rules, s, action);
            // Remembered now, because Store moves the turn on before the next step and the move
            // must be listed under the seat that made it.
            const int seat = r.turn;
            rules::MoveOutcome out = rules::ApplyMove(rules, s, move);
            if (out.verdict != rules::MoveVerdict::Accepted) {
                // Never stall a room on a computer seat's mistake.
                move = rules::WireMove{rules::WireKind::Pass, "true", std::nullopt};
                action = true;
                out = rules::ApplyMove(rules, s, move);
            }
            r.moves.push_back(WireMoveJson(id, move.state, action, seat, move.letter));
            Store(r, s);
            if (out.turnPassed)
                TurnStarted(r, now, options_);
            else {
                // The seat keeps the turn: a spin leads to stage 2 and thus to a pass, another
                // step to stage 1, where it may still solve or spin. The next step waits its own
                // pause, and the turn's deadline stays.
                r.botStage = move.state == rules::WireKind::SpinWheel ? 2 : 1;
                r.botNextMs = now + static_cast<int64_t>(options_.botStepSeconds * 1000);
            }
            changed = true;
            continue;
        }
        // The seat on turn still has time, so nothing more is due.
        break;
    }
    if (changed) {
        // The row's columns repeat parts of the state so the store can search by them; they must
        // be written together with it or matching and the clock would go by old values.
        row.finished = r.finished;
        if (r.finished)
            row.open = false;
        row.dueMs = DueOf(r, options_);
        row.updatedMs = now;
        row.state = ToJson(r).dump();
    }
    return changed;
}

// Applies a list of moves as one: they change local copies, and the row is written after the last
// one passed. If moves 5 and 6 arrive together and 6 is refused, 5 is not kept either.
ServiceReply RoomService::NewMove(const std::string& account, int64_t roomId, const void* raw) {
    const json& moves = *static_cast<const json*>(raw);
    const int64_t now = Now();
    int refusal = 0;
    auto row = store_.Update(roomId, [&](RoomRow& row) {
        // Settles what is overdue first, so a move that comes after the deadline finds the turn
        // already passed. Its result is returned with each refusal below, which keeps those
        // changes even when the player's moves are turned down.
        bool advanced = Advance(row, now);
        // Must be read after Advance, which may have rewritten the state.
        Room r = FromJson(row.state);
        int seat = -1;
        for (size_t i = 0; i < r.seats.size(); ++i)
            if (!r.seats[i].bot && r.seats[i].account == account)
                seat = static_cast<int>(i);
        if (seat < 0) {
            refusal = RoomRefusal::kNotSeated;
            return advanced;
        }
        if (!r.started) {
            refusal = RoomRefusal::kNotStarted;
            return advanced;
        }
        const rules::RoomRules rules = RulesOf(r);
        rules::RefereeState s = RefereeOf(r, rules);
        bool applied = false;
        for (const json& m : moves) {
            if (!m.is_object() || !m.contains("move_id") || !m["move_id"].is_number_integer() ||
                !m.contains("state") || !m["state"].is_number_integer()) {
                refusal = RefusalCode::kMalformed;
                return advanced;
            }
            const int64_t id = m["move_id"].get<int64_t>();
            const int kind = m["state"].get<int>();
            // Accepts the outcome under either key, action_result first, and null when neither is
            // there.
            json action =
                m.contains("action_result") ? m["action_result"] : m.value("result", json(nullptr));
            std::optional<std::string> letter;
            if (auto it = m.find("letter");
                it != m.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
                letter = it->get<std::string>();
            if (ActionText(action).size() > kMaxTextBytes ||
                (letter && letter->size() > kMaxTextBytes)) {
                refusal = RefusalCode::kMalformed;
                return advanced;
            }
            // With 4 moves stored the next id is 5: ids 1 to 4 are compared with what is stored, 5
            // is judged as new, and 6 is refused as out of sequence.
            const int64_t next = static_cast<int64_t>(r.moves.size()) + 1;
            if (id < next && id >= 1) {
                // Sent again (an answer that got lost): the same move is acknowledged once more.
                const json& stored = r.moves[static_cast<size_t>(id - 1)];
                // The kind, the seat, the outcome as text and the letter must agree. If the clock
                // has meanwhile recorded a pass under this id, the player's late spin does not
                // match and is refused.
                const bool same = stored.value("state", 0) == kind &&
                                  stored.value("turn", -1) == seat &&
                                  ActionText(stored["action_result"]) == ActionText(action) &&
                                  (stored["letter"].is_string()
                                       ? letter && stored["letter"].get<std::string>() == *letter
                                       : !letter);
                if (!same) {
                    refusal = RoomRefusal::kOutOfSequence;
                    return advanced;
                }
                // Skips the checks for turn and end of game below, since the turn may long have
                // gone on or the move may have ended the game. Nothing is applied, so a list of
                // repeated moves alone causes no write.
                continue;
            }
            if (id != next) {
                refusal = RoomRefusal::kOutOfSequence;
                return advanced;
            }
            if (s.finished) {
                refusal = static_cast<int>(rules::MoveVerdict::GameOver);
                return advanced;
            }
            if (s.turn != seat || m.value("turn", seat) != seat) {
                refusal = RoomRefusal::kNotYourTurn;
                return advanced;
            }
            rules::WireMove move{kind, ActionText(action), letter};
            // A vowel may come both as outcome and as letter; two different ones would leave open
            // which is meant.
            if (kind == rules::WireKind::ChooseVowel && letter && *letter != move.action) {
                refusal = static_cast<int>(rules::MoveVerdict::NotALetter);
                return advanced;
            }
            const rules::MoveOutcome out = rules::ApplyMove(rules, s, move);
            if (out.verdict != rules::MoveVerdict::Accepted) {
                refusal = static_cast<int>(out.verdict);
                return advanced;
            }
            // A right solution is stored as the room's own text, whatever case was sent.
            r.moves.push_back(WireMoveJson(static_cast<int>(id), kind, action, seat, letter));
            // An accepted move clears the count, so only deadlines missed in a row cost the seat.
            r.seats[static_cast<size_t>(seat)].missed = 0;
            Store(r, s);
            // While the turn stays with the player the deadline is left as it was: one turn's time
            // covers all the moves made in it.
            if (out.turnPassed)
                TurnStarted(r, now, options_);
            applied = true;
        }
        if (!applied)
            return advanced;
        row.finished = r.finished;
        if (r.finished)
            row.open = false;
        row.dueMs = DueOf(r, options_);
        row.updatedMs = now;
        row.state = ToJson(r).dump();
        return true;
    });
    stored_.fetch_add(1);
    if (!row)
        return {200, Refusal(RoomRefusal::kNoRoom)};
    // Done for a refusal too, since Advance may have changed the room, and the next reader then
    // gets the newer state.
    Keep(*row);
    if (refusal != 0)
        return {200, Refusal(refusal)};
    return {200, R"({"result":0,"err_code":0})"};
}

// Answers from the kept copy when it is current and nothing is due; otherwise it reads the store
// and lets Advance catch up. Clients ask this repeatedly, so the short way saves reading and
// parsing the state.
ServiceReply RoomService::GetRoomState(const std::string& account, int64_t roomId) {
    const int64_t now = Now();
    std::shared_ptr<const Kept> kept;
    {
        // The lock covers no more than taking a shared pointer. The copy itself is const and stays
        // alive through the pointer, even if another thread replaces it in the map.
        std::lock_guard lock(keptMutex_);
        if (auto it = kept_.find(roomId); it != kept_.end())
            kept = it->second;
    }
    // A copy past its due time shows a turn that should have ended, so it is not used even when
    // its version is the latest.
    if (kept && (kept->dueMs == 0 || now < kept->dueMs)) {
        // With one writing process the kept copy cannot fall behind the store, and the version
        // query is spared.
        bool fresh = options_.soleWriter;
        if (!fresh) {
            auto version = store_.Version(roomId);
            fresh = version && *version == kept->version;
        }
        if (fresh) {
            if (!kept->seatOf.contains(account))
                return {200, Refusal(RoomRefusal::kNotSeated)};
            cached_.fetch_add(1);
            return {200, AnswerFrom(*kept, account, now)};
        }
    }
    stored_.fetch_add(1);
    std::optional<RoomRow> row = store_.Load(roomId);
    if (!row)
        return {200, Refusal(RoomRefusal::kNoRoom)};
    // The row was loaded without holding the room. Advance judges again inside Update, so when two
    // requests find the same deadline passed, the second sees the new clock and changes nothing.
    if (!row->finished && row->dueMs > 0 && now >= row->dueMs)
        row = store_.Update(roomId, [&](RoomRow& r) { return Advance(r, now); });
    // The room may have been removed between the two calls.
    if (!row)
        return {200, Refusal(RoomRefusal::kNoRoom)};
    return Answer(*row, account, now);
}

// Builds the part of the answer that is the same for all players and puts it into the map. It
// returns the copy the map holds afterwards, which can be newer than the row handed in.
std::shared_ptr<const RoomService::Kept> RoomService::Keep(const RoomRow& row) {
    Room r = FromJson(row.state);
    auto kept = std::make_shared<Kept>();
    kept->version = row.version;
    kept->dueMs = row.dueMs;
    kept->deadlineMs = r.deadlineMs;
    kept->finished = r.finished;
    json users = json::array();
    for (size_t i = 0; i < r.seats.size(); ++i) {
        const Seat& s = r.seats[i];
        users.push_back({{"name", s.name},
                         {"score", s.money},
                         {"gender", s.gender},
                         {"avatar", s.avatar},
                         {"turn", static_cast<int>(i)},
                         {"connected", s.connected ? 1 : 0},
                         {"facebook_id", s.socialId}});
        // Computer seats have no account to ask with and are left out, so a lookup here tells
        // whether a caller sits in the room.
        if (!s.bot)
            kept->seatOf.emplace(s.account, static_cast<int>(i));
    }
    // The client gets false while there is no winner, else the whole user entry of that seat.
    json winner = false;
    if (r.winner >= 0 && r.winner < static_cast<int>(users.size()))
        winner = users[static_cast<size_t>(r.winner)];
    json j = {{"result", 0},
              {"room_id", row.id},
              {"users", users},
              {"moves", r.moves},
              {"question", {{"question", r.scrambled}, {"hint", r.hint}}},
              {"turn", r.turn},
              {"start", r.started ? 1 : 0},
              {"finished", r.finished ? 1 : 0},
              {"winner", winner}};
    kept->body = j.dump();
    // Removes the closing brace so AnswerFrom can append: {"turn":1} is kept as {"turn":1 and goes
    // out as {"turn":1,"user_turn":2,"time_left":13}.
    kept->body.pop_back();  // the caller's seat and time follow
    std::lock_guard lock(keptMutex_);
    auto& slot = kept_[row.id];
    // Two threads may finish out of order; an older version must not replace a newer one, or
    // players would see the room step back.
    if (!slot || slot->version <= kept->version)
        slot = kept;
    return slot;
}

std::string RoomService::AnswerFrom(const Kept& kept, const std::string& account,
                                    int64_t now) const {
    auto it = kept.seatOf.find(account);
    // Callers check the seat before they come here, so the 0 does not stand for a stranger's
    // place.
    const int seat = it == kept.seatOf.end() ? 0 : it->second;
    int64_t left = 0;
    // Whole seconds, less a margin, and never below 0. With 25,900 ms left and a margin of 3 the
    // client is told 22. A finished room, or one whose first turn has not begun, shows 0.
    if (!kept.finished && kept.deadlineMs > 0)
        left = std::max<int64_t>(0, (kept.deadlineMs - now) / 1000 - options_.clientMarginSeconds);
    std::string body = kept.body;
    body +=
        ",\"user_turn\":" + std::to_string(seat) + ",\"time_left\":" + std::to_string(left) + "}";
    return body;
}

ServiceReply RoomService::Answer(const RoomRow& row, const std::string& account, int64_t now) {
    auto kept = Keep(row);
    if (!kept->seatOf.contains(account))
        return {200, Refusal(RoomRefusal::kNotSeated)};
    return {200, AnswerFrom(*kept, account, now)};
}

// Checks the whole table before anything is stored: the number of seats, the caller first, no one
// twice, each of the others a friend. It then returns a room just made for the same table or
// creates one that has already started.
ServiceReply RoomService::CreateFriendsRoom(const std::string& account, const void* raw,
                                            const std::string& language) {
    const json& users = *static_cast<const json*>(raw);
    if (!friends_)
        return {200, Refusal(RefusalCode::kUnknownOperation)};
    if (users.size() < 2 || users.size() > kSeats)
        return {200, Refusal(RoomRefusal::kSeatCount)};
    std::vector<std::string> ids;
    for (const json& u : users) {
        if (!u.is_string() || u.get_ref<const std::string&>().size() > kMaxTextBytes)
            return {200, Refusal(RefusalCode::kMalformed)};
        ids.push_back(u.get<std::string>());
    }
    const std::optional<SocialPerson> me = friends_->PersonOfAccount(account);
    if (!me)
        return {200, Refusal(RefusalCode::kNoAccount)};
    if (ids[0] != me->socialId)
        return {200, Refusal(RoomRefusal::kCallerNotFirst)};
    // Compares each id with those before it: for A, B, A the third is found at the first place.
    // With four ids at most this needs no set.
    for (size_t i = 1; i < ids.size(); ++i)
        if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) !=
            ids.begin() + static_cast<std::ptrdiff_t>(i))
            return {200, Refusal(RoomRefusal::kDuplicateSeat)};
    // Only the caller's friends: a social id alone never seats a stranger.
    std::vector<SocialPerson> people = {*me};
    for (size_t i = 1; i < ids.size(); ++i) {
        std::optional<SocialPerson> p = friends_->PersonOfSocialId(ids[i]);
        if (!p)
            return {200, Refusal(RoomRefusal::kUnknownPlayer)};
        if (!friends_->AreFriends(account, p->accountId))
            return {200, Refusal(RoomRefusal::kNotAFriend)};
        people.push_back(*p);
    }

    // Kept in seat order, because the repeat check below compares the lists in order and the store
    // makes its seat rows from it.
    std::vector<std::string> accounts;
    for (const SocialPerson& p : people)
        accounts.push_back(p.accountId);

    const int64_t now = Now();
    // The client sends a request again when its answer is slow to come: the same
    // table asked for again at once, before anybody moved, is the room made already.
    for (const RoomRow& head : store_.Listed(account, 4)) {
        // A write moves the version on, so another number than 1 means the room has changed since
        // it was made. This sorts out most rooms without loading their state.
        if (head.version != 1 || head.updatedMs < now - kSameRoomAgainMs)
            continue;
        std::optional<RoomRow> row = store_.Load(head.id);
        if (!row)
            continue;
        const Room made = FromJson(row->state);
        std::vector<std::string> seated;
        for (const Seat& seat : made.seats)
            seated.push_back(seat.account);
        // The same people in another order are a different table. The moves are checked again
        // because the room may have changed after the list was read.
        if (made.friends && made.moves.empty() && seated == accounts)
            return Answer(*row, account, now);
    }

    const uint32_t seed = seed_.fetch_add(1) * 2654435761u ^ static_cast<uint32_t>(now);
    Room r = NewRoom(options_, language, seed, GameType::MULTIPLAYER_FACEBOOK);
    // Must come before TurnStarted, which picks the long turn by this flag.
    r.friends = true;
    for (const SocialPerson& p : people) {
        Seat seat;
        seat.account = p.accountId;
        seat.socialId = p.socialId;
        seat.name = p.nick;
        seat.gender = p.gender == 2 ? 2 : 1;
        seat.avatar = p.avatar;
        r.seats.push_back(std::move(seat));
    }
    // Everybody is seated: play starts at once, the creator first.
    r.firstSeatMs = now;
    r.started = true;
    r.turn = 0;
    TurnStarted(r, now, options_);
    RoomRow fresh;
    fresh.language = language;
    // Keeps matching from offering the room to other players.
    fresh.open = false;
    fresh.updatedMs = now;
    fresh.dueMs = DueOf(r, options_);
    fresh.state = ToJson(r).dump();
    const RoomRow row = store_.Create(std::move(fresh), accounts);
    stored_.fetch_add(1);
    return Answer(row, account, now);
}

// Returns the complete answer for each listed room, not a summary, so the client need not ask for
// them one by one.
ServiceReply RoomService::FriendsRooms(const std::string& account) {
    const int64_t now = Now();
    struct Listed {
        int64_t updatedMs, id;
        std::string body;
    };
    std::vector<Listed> listed;
    for (const RoomRow& head : store_.Listed(account, kListedRooms)) {
        // The list is asked for every second or two by each open lobby: a room that
        // has not changed is answered from its kept copy, without reading its state.
        std::shared_ptr<const Kept> kept;
        {
            std::lock_guard lock(keptMutex_);
            // The listed row carries the current version but no state; a kept copy with the same
            // version can stand for it.
            if (auto it = kept_.find(head.id);
                it != kept_.end() && it->second->version == head.version)
                kept = it->second;
        }
        int64_t updatedMs = head.updatedMs;
        const bool due = !head.finished && head.dueMs > 0 && now >= head.dueMs;
        if (!kept || due) {
            // A deadline that passed since the clock last looked is reckoned first.
            std::optional<RoomRow> row =
                due ? store_.Update(head.id, [&](RoomRow& r) { return Advance(r, now); })
                    : store_.Load(head.id);
            if (!row)
                continue;
            // Taken from the fresh row, since Advance may have changed the room just now and the
            // order below goes by this time.
            updatedMs = row->updatedMs;
            kept = Keep(*row);
        }
        if (kept->seatOf.contains(account))
            listed.push_back({updatedMs, head.id, AnswerFrom(*kept, account, now)});
    }
    // Sorted again because rooms brought up to date above have a newer time than the store sorted
    // by. Equal times are ordered by the larger id, which keeps the list from jumping between
    // requests.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return std::tie(a.updatedMs, a.id) > std::tie(b.updatedMs, b.id);
    });
    std::string body = R"({"result":0,"err_code":0,"rooms":[)";
    for (size_t i = 0; i < listed.size(); ++i) {
        if (i > 0)
            body += ',';
        // Each part is already a complete JSON object, so the list is put together as text without
        // parsing it again.
        body += listed[i].body;
    }
    body += "]}";
    stored_.fetch_add(1);
    return {200, body};
}

// The store's three outcomes are no room, a room without a seat for the account, and done; the
// optional must be tested before its value.
ServiceReply RoomService::Unmark(const std::string& account, int64_t roomId) {
    const std::optional<bool> seated = store_.Unmark(roomId, account);
    if (!seated)
        return {200, Refusal(RoomRefusal::kNoRoom)};
    if (!*seated)
        return {200, Refusal(RoomRefusal::kNotSeated)};
    return {200, R"({"result":0,"err_code":0})"};
}

// Takes at most 256 due rooms a round; others stay due for the next. Several processes may run
// this at once, since Advance decides again while the store holds the room.
void RoomService::Tick() {
    const int64_t now = Now();
    try {
        for (int64_t id : store_.Due(now, 256)) {
            auto row = store_.Update(id, [&](RoomRow& r) { return Advance(r, now); });
            if (row)
                Keep(*row);
        }
        if (now - lastCleanMs_ > 60'000) {
            // Set before the removal, so that a failing one is tried again after a minute and not
            // at each tick.
            lastCleanMs_ = now;
            // Listed friends rooms stay 30 days or the normal keeping time, whichever is longer,
            // so a long setting never removes them before the others. 30 days are 2,592,000,000
            // ms, too many for a 32-bit int, hence the 64-bit arithmetic.
            if (int64_t gone = store_.RemoveFinished(
                    now - int64_t{options_.roomKeepSeconds} * 1000,
                    now - std::max(kListedKeepMs, int64_t{options_.roomKeepSeconds} * 1000)))
                ServerLog::Info("rooms: removed " + std::to_string(gone) + " finished rooms");
            // Drops finished rooms from memory only. A later request for one loads it from the
            // store again, as long as its row is kept.
            std::lock_guard lock(keptMutex_);
            for (auto it = kept_.begin(); it != kept_.end();)
                it = it->second->finished ? kept_.erase(it) : std::next(it);
        }
    } catch (const std::exception& e) {
        // An exception that left the thread's function would terminate the process; caught here,
        // it ends this round and the next one starts afresh.
        ServerLog::Error(std::string("rooms clock: ") + e.what());
    }
}

void RoomService::StartBackground() {
    // A second call while the thread exists does nothing; assigning over a joinable thread would
    // terminate the process.
    if (clock_.joinable())
        return;
    stopping_ = false;
    clock_ = std::thread([this] {
        std::unique_lock lock(clockMutex_);
        while (!stopping_) {
            // The mutex guards the stop flag and not the work. Held during Tick, it would make
            // StopBackground wait before it could even ask for the end.
            lock.unlock();
            Tick();
            lock.lock();
            // Waits up to 250 ms between rounds. The condition is tested under the lock, so a stop
            // requested during Tick ends the wait at once.
            clockWake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return stopping_; });
        }
    });
}

void RoomService::StopBackground() {
    {
        // The inner block releases the lock before the join; the thread needs the same mutex to
        // see the flag, and joining while holding it would block both for good.
        std::lock_guard lock(clockMutex_);
        stopping_ = true;
    }
    clockWake_.notify_all();
    // Returns after a running Tick has finished. A second call, such as the destructor's after an
    // explicit stop, finds nothing to join.
    if (clock_.joinable())
        clock_.join();
}

}  // namespace velmora::server
