/*
 * Prepares the game room in two phases: waking loads the puzzle and fills the engine's game
 * description, and a later call from the engine seats the players. Connect does the first phase
 * once, whether Awake or Start finds the engine, and leaves CreatePlayers with the engine as a
 * hook. Loading stores levelData and, for online modes, networkRoomData; seating reads both, so
 * loading has to come first. Seating then branches by game type into computer opponents, hot-seat
 * players or the users of a network room.
 */
#include "game/game_room/GameRoomSetup.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "game/content/QuestionsManager.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/InGameBotLocal.h"
#include "game/localization/LanguageController.h"
#include "game/localization/StringFormatter.h"
#include "game/localization/TextCase.h"
#include "game/player_state/AvatarsManager.h"
#include "game/player_state/Globals.h"
#include "game/player_state/NamesManager.h"
#include "game/player_state/UserPreferences.h"

namespace velmora {
namespace {

const std::string& Language() {
    return LanguageController::Instance().Language();
}

std::string Upper(std::string_view text) {
    return ToUpper(text, Language());
}

GENDER GenderOf(std::int32_t value) {
    return value == static_cast<std::int32_t>(GENDER::FEMALE) ? GENDER::FEMALE : GENDER::MALE;
}

}  // namespace

GameRoomSetup::GameRoomSetup() = default;
GameRoomSetup::~GameRoomSetup() = default;

void GameRoomSetup::Awake() {
    Connect();
}

void GameRoomSetup::Start() {
    // Added before the engine: the engine is there by now.
    Connect();
}

// When Awake finds no engine, loaded_ stays false and Start tries again. Once the engine is found,
// loaded_ blocks a second run, which would load a question again and send the start event twice.
void GameRoomSetup::Connect() {
    if (loaded_)
        return;
    engine_ = node()->GetComponent<GameRoomController>();
    if (!engine_)
        return;
    loaded_ = true;
    engine_->createPlayers = Bind(this, &GameRoomSetup::CreatePlayers);
    LoadLevelData();
}

// A manager set from outside wins and is not owned, so it must outlive its use here. Otherwise one
// is made on first use and kept for later calls.
const AvatarsManager& GameRoomSetup::Avatars() {
    if (avatars)
        return *avatars;
    if (!ownAvatars_)
        ownAvatars_ = std::make_unique<AvatarsManager>();
    return *ownAvatars_;
}

NamesManager& GameRoomSetup::Names() {
    if (names)
        return *names;
    if (!ownNames_)
        ownNames_ = std::make_unique<NamesManager>();
    return *ownNames_;
}

// ---------------------------------------------------------------------------------
// The level

std::string GameRoomSetup::ProgressionName01(const ILevelData& d) {
    return GameTypeName(d.GameType()) + "-" + std::to_string(d.WorldID()) + "-" +
           std::to_string(d.LevelID());
}

std::string GameRoomSetup::ProgressionName02(const ILevelData& d, const Question& q,
                                             const std::string& language) {
    return language + "-" + GameTypeName(d.GameType()) + "-" +
           StringReplace::ReplaceSymbols(q.Text());
}

// The first source that applies wins: the override, the injected source, the room's own question
// for an online level, then the questions service. The online check comes before the service
// because the service would choose a puzzle of its own instead of the one the room holds.
Question GameRoomSetup::LoadQuestion(const ILevelData& d) {
    if (questionOverride)
        return *questionOverride;
    if (questionSource)
        return questionSource(d);
    if (auto* online = dynamic_cast<const OnlineLevelData*>(&d))
        return online->Room().question.AsQuestion();
    QuestionsManager* questions = QuestionsManager::Instance();
    if (!questions) {
        Log::Error("Game room: no questions service");
        return {};
    }
    if (d.GameType() == GameType::SINGLEPLAYER)
        return questions->GetNextQuestion(d.WorldID(), Language());
    return questions->GetRandomQuestion(Language());
}

void GameRoomSetup::LoadLevelData() {
    Globals* globals = Globals::Instance();
    // Kept in a shared pointer member, so d below and the later CreatePlayers still have their
    // description if Globals is given another one meanwhile.
    levelData = globals ? globals->levelData : nullptr;
    if (!levelData) {
        // Opened without a menu (a test scene, a tool): the first story level.
        Log::Error("Game room: no level description; playing the first story level");
        levelData = std::make_shared<StoryModeLevelData>(1, 0, LevelType::Normal, 0);
    }
    const ILevelData& d = *levelData;
    question = LoadQuestion(d);

    GameInfo info;
    info.sentence = Upper(question.Text());
    info.hint = Upper(question.Hint());
    info.gameType = d.GameType();
    info.levelType = d.LevelType();
    info.worldId = d.WorldID();
    if (engine_)
        engine_->SetGameInfo(std::move(info));

    // Only an online description fills networkRoomData, and without it CreatePlayers does not call
    // SeatOnline. localMoveSender has to be set before this runs, since this is where it is handed
    // to the engine.
    if (auto* online = dynamic_cast<const OnlineLevelData*>(&d)) {
        networkRoomData = online->Room();
        if (engine_ && localMoveSender)
            engine_->moveProcessPreprocessor = localMoveSender;
    }

    progression01 = ProgressionName01(d);
    progression02 = ProgressionName02(d, question, Language());
    Analytics::Service().ProgressionEvent(ProgressionStatus::Start, progression01, progression02);
}

// ---------------------------------------------------------------------------------
// Seating

int GameRoomSetup::GetBotsAmount(LevelType levelType) {
    // The local player comes on top of these: MiniBoss makes a table of three, Boss a table of
    // two, and the other level types fill all four seats.
    switch (levelType) {
        case LevelType::MiniBoss:
            return 2;
        case LevelType::Boss:
            return 1;
        default:
            return 3;
    }
}

std::vector<PlayerInfo> GameRoomSetup::GeneratePlayers(LevelType levelType) {
    std::vector<PlayerInfo> players;
    const int count = GetBotsAmount(levelType);
    NamesManager& names = Names();
    for (int i = 0; i < count; ++i) {
        PlayerInfo info;
        info.gender = Rng().Range(0.f, 1.f) <= 0.5f ? GENDER::FEMALE : GENDER::MALE;
        // Faces differ at the table, the player's own included: drawn again while
        // taken, within a few tries of the gender's list.
        std::string own;
        if (UserPreferences* prefs = UserPreferences::Instance())
            own = Avatars()
                      .GetAvatar(prefs->playerData.playerGender, prefs->playerData.playerAvatar)
                      .sprite;
        const int faces =
            static_cast<int>(info.gender == GENDER::MALE ? Avatars().maleAvatars.size()
                                                         : Avatars().femaleAvatars.size());
        // With 8 faces this allows at most 25 draws. If every one is taken, the last draw stands,
        // so a short list gives a repeated face instead of an endless loop. An empty list still
        // gets one draw.
        for (int attempt = 0; attempt <= 3 * faces; ++attempt) {
            info.avatar = Avatars().GetRandom(info.gender);
            const bool taken =
                info.avatar.sprite == own ||
                std::any_of(players.begin(), players.end(), [&](const PlayerInfo& p) {
                    return p.avatar.sprite == info.avatar.sprite;
                });
            if (!taken)
                break;
        }
        // The rotation goes round its list; a name already at the table (a short
        // list, or one in both lists) is passed over, within one round of the list.
        const int listSize =
            (info.gender == GENDER::FEMALE ? names.femaleNames : names.maleNames).Resolve().Count();
        // A list of 5 names allows at most 6 tries, after which the last name stands even if
        // taken. Names are compared in upper case because SeatStory seats them that way: "Ann" and
        // "ANN" would look alike.
        for (int attempt = 0; attempt <= listSize; ++attempt) {
            info.name = names.GetName(info.gender);
            const bool taken =
                std::any_of(players.begin(), players.end(),
                            [&](const PlayerInfo& p) { return Upper(p.name) == Upper(info.name); });
            if (!taken)
                break;
        }
        players.push_back(std::move(info));
    }
    return players;
}

void GameRoomSetup::CreatePlayers() {
    if (!engine_ || !levelData)
        return;
    // Seating adds to the engine's players, so a second call would seat everybody twice; the first
    // seating stands.
    if (!engine_->InGamePlayers().empty()) {
        Log::Warning("Game room: players are seated already");
        return;
    }
    const ILevelData& d = *levelData;
    switch (d.GameType()) {
        case GameType::SINGLEPLAYER:
            SeatStory(d.LevelType());
            break;
        case GameType::HOT_SEAT:
            // The cast covers a description whose class does not match its game type. Nobody is
            // seated then, and the check after the switch logs it.
            if (auto* hotSeat = dynamic_cast<const HotSeatLevelData*>(&d))
                SeatHotSeat(*hotSeat);
            break;
        case GameType::MULTIPLAYER_FAST_GAME:
        case GameType::MULTIPLAYER_FACEBOOK:
            if (networkRoomData)
                SeatOnline(*networkRoomData, d.GameType() == GameType::MULTIPLAYER_FACEBOOK);
            break;
    }
    if (engine_->InGamePlayers().empty())
        Log::Error("Game room: nobody to seat for game type " +
                   std::to_string(static_cast<int>(d.GameType())));
}

// The local player takes BLUE, the first colour, and the opponents continue from the second, so
// the single opponent of a Boss level is YELLOW.
void GameRoomSetup::SeatStory(LevelType levelType) {
    const std::vector<PlayerInfo> opponents = GeneratePlayers(levelType);
    std::string picture;
    if (UserPreferences* prefs = UserPreferences::Instance())
        picture = Avatars()
                      .GetAvatar(prefs->playerData.playerGender, prefs->playerData.playerAvatar)
                      .sprite;
    // This has to live as long as pieces, which refers to it when the engine has no wheel. The
    // computer players then get no fields, and their spins yield no piece.
    const std::vector<WheelPiece> none;
    const std::vector<WheelPiece>& pieces =
        engine_->Wheel() ? engine_->Wheel()->WheelPieces() : none;
    const std::string& you = LanguageController::Instance().GetString("singleplayer_you");
    if (computerLocalSeat) {
        auto bot = std::make_unique<InGameBotLocal>(engine_->Board(), Rng());
        InGameBotLocal* raw = bot.get();
        engine_->GeneratePlayer(std::move(bot), FrameColor::BLUE, you, picture, 0);
        // A copy, so the engine's own description keeps the real level type. SetGameInfo is called
        // after GeneratePlayer to make the Normal profile the last one loaded: on a Boss level
        // this seat still plays with the Normal profile.
        GameInfo normal = engine_->GetGameInfo();
        normal.levelType = LevelType::Normal;
        raw->SetGameInfo(normal);
        raw->Setup(pieces);
    } else {
        engine_->GeneratePlayer<InGamePlayerLocal>(FrameColor::BLUE, you, picture, 0);
    }
    for (size_t i = 0; i < opponents.size() && i + 1 < std::size(kSeatColors); ++i) {
        auto bot = std::make_unique<InGameBotLocal>(engine_->Board(), Rng());
        InGameBotLocal* raw = bot.get();
        engine_->GeneratePlayer(std::move(bot), kSeatColors[i + 1], Upper(opponents[i].name),
                                opponents[i].Avatar(), 0);
        raw->Setup(pieces);
    }
}

// Each seat is a local player, and colours follow the order of the list. Of five players, the
// fifth is not seated.
void GameRoomSetup::SeatHotSeat(const HotSeatLevelData& d) {
    const auto& players = d.Players();
    if (players.size() > std::size(kSeatColors))
        Log::Warning("Game room: more hot-seat players than seats; the first four play");
    for (size_t i = 0; i < players.size() && i < std::size(kSeatColors); ++i)
        engine_->GeneratePlayer<InGamePlayerLocal>(kSeatColors[i], Upper(players[i].name),
                                                   players[i].Avatar(), 0);
}

// Colours follow the position in room.users, while the turn number decides which seat is local.
// With user_turn 2, the user whose turn is 2 becomes the local player, and the others are
// requested from remotePlayerFactory.
void GameRoomSetup::SeatOnline(const NetworkGameRoomData& room, bool friends) {
    if (room.users.size() > std::size(kSeatColors))
        Log::Warning("Game room: more seats in the room than at the table; the first four play");
    for (size_t i = 0; i < room.users.size() && i < std::size(kSeatColors); ++i) {
        const NetworkUser& seat = room.users[i];
        const bool local = seat.turn == room.user_turn;
        std::string picture;
        std::string name;
        if (!friends) {
            picture = Avatars().GetAvatar(GenderOf(seat.gender), seat.avatar).sprite;
            name = seat.name;
        } else {
            // Without a social directory the picture stays empty and the name falls back to the
            // room's. The signed-in user has separate calls; friends are looked up by facebook_id.
            picture = !social ? std::string{}
                      : local ? social->CurrentUserPhoto()
                              : social->FriendPhoto(seat.facebook_id);
            std::string known = !social ? std::string{}
                                : local ? social->CurrentUserName()
                                        : social->UserName(seat.facebook_id);
            // The social network knows nobody yet (its lists still on their way): the
            // name the room gives.
            name = StringFormatter::FormatUserName(known.empty() ? seat.name : known);
        }
        name = Upper(name);
        if (local) {
            engine_->GeneratePlayer<InGamePlayerLocal>(kSeatColors[i], std::move(name),
                                                       std::move(picture), seat.score);
            continue;
        }
        std::unique_ptr<InGamePlayerLocal> remote;
        // The factory may be unset or may return null. Both cases end in the plain player below,
        // which keeps the seat and its score at the table.
        if (remotePlayerFactory)
            remote = remotePlayerFactory(seat);
        if (!remote) {
            // Without the remote player the seat is shown but never moves.
            Log::Warning("Game room: no remote player for seat " + std::to_string(seat.turn));
            remote = std::make_unique<InGamePlayerLocal>();
            remote->SetIsBot(true);
        }
        engine_->GeneratePlayer(std::move(remote), kSeatColors[i], std::move(name),
                                std::move(picture), seat.score);
    }
}

}  // namespace velmora
