/*
 * Fills a computer opponent's chance ranges from two INI resources, draws fixed chances from them
 * and then answers letter and solving decisions by further draws. Load has to run before
 * DrawChances, which reads the ranges and bands it filled; until DrawChances has run, the drawn
 * chances are still 0. Randomness comes from the generator passed in, so the number and order of
 * draws decide what a seeded run does.
 */
#include "game/game_room/BotProfile.h"

#include <algorithm>

#include "engine/formats/Ini.h"
#include "engine/io/Resources.h"

namespace velmora {
namespace {

constexpr const char* kWorldSection = "world_bots";
constexpr const char* kTypeSection = "bot_data";
constexpr const char* kBandPrefix = "guessed_sentence_ratio_";

// Points at six fields of a profile, so one reader serves both the world and the type ranges. The
// members are all of one type: a braced list in the wrong order compiles and silently swaps
// values, so keep letter, buy, vowel, with min before max.
struct Ranges {
    float *minLetter, *maxLetter, *minBuy, *maxBuy, *minVowel, *maxVowel;
};

// Each of the six fields is overwritten, with 1 for an absent key, so loading again leaves no
// range of the previous profile behind. As the ranges end up as factors, 1 is the neutral value.
void ReadRanges(const IniFile& file, const char* section, Ranges r) {
    *r.minLetter = file.GetFloat(section, "min_chance_get_correct_letter", 1);
    *r.maxLetter = file.GetFloat(section, "max_chance_get_correct_letter", 1);
    *r.minBuy = file.GetFloat(section, "min_chance_to_buy_vowels", 1);
    *r.maxBuy = file.GetFloat(section, "max_chance_to_buy_vowels", 1);
    *r.minVowel = file.GetFloat(section, "min_chance_to_get_correct_vowel", 1);
    *r.maxVowel = file.GetFloat(section, "max_chance_to_get_correct_vowel", 1);
}

IniFile Open(const std::string& name) {
    // A missing profile is not worth a warning per opponent: the defaults stand in.
    return Resources::Exists(name) ? IniFile::FromResource(name) : IniFile{};
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

std::string BotProfile::WorldResource(int worldId) {
    return "worlds_bots/world_bots_" + std::to_string(worldId);
}

std::string BotProfile::TypeResource(LevelType levelType) {
    const int n = static_cast<int>(levelType);
    return "bot_types/bot_type_" + (n >= 1 && n <= 3 ? std::to_string(n) : std::string());
}

void BotProfile::Load(int worldId, LevelType levelType) {
    const IniFile world = Open(WorldResource(worldId));
    ReadRanges(world, kWorldSection,
               {&world_min_chance_get_correct_letter, &world_max_chance_get_correct_letter,
                &world_min_chance_to_buy_vowels, &world_max_chance_to_buy_vowels,
                &world_min_chance_to_get_correct_vowel, &world_max_chance_to_get_correct_vowel});
    const IniFile type = Open(TypeResource(levelType));
    ReadRanges(type, kTypeSection,
               {&bot_min_chance_get_correct_letter, &bot_max_chance_get_correct_letter,
                &bot_min_chance_to_buy_vowels, &bot_max_chance_to_buy_vowels,
                &bot_min_chance_to_get_correct_vowel, &bot_max_chance_to_get_correct_vowel});
    // Bands are appended below, so without this a second Load would add to the old ones.
    bot_guessed_sentence_ratio_array.clear();
    // Bands are numbered from 0 without gaps: with sections 0, 1 and 3 present, the loop stops at
    // 2 and band 3 is not read. Their order here is the order in which BotSolvingDraw tries them.
    for (int n = 0;; ++n) {
        const std::string section = kBandPrefix + std::to_string(n);
        if (!type.HasSection(section))
            break;
        bot_guessed_sentence_ratio band;
        band.min_guessed_sentence_ratio = type.GetFloat(section, "min_guessed_sentence_ratio", 0);
        band.max_guessed_sentence_ratio = type.GetFloat(section, "max_guessed_sentence_ratio", 1);
        band.min_chance_to_guess_sentence =
            type.GetFloat(section, "min_chance_to_guess_sentence", 1);
        band.max_chance_to_guess_sentence =
            type.GetFloat(section, "max_chance_to_guess_sentence", 1);
        band.min_chance_to_get_correct_sentence =
            type.GetFloat(section, "min_chance_to_get_correct_sentence", 1);
        band.max_chance_to_get_correct_sentence =
            type.GetFloat(section, "max_chance_to_get_correct_sentence", 1);
        bot_guessed_sentence_ratio_array.push_back(band);
    }
}

void BotProfile::DrawChances(RandomGenerator& rng) {
    chance_get_correct_letter =
        rng.Range(bot_min_chance_get_correct_letter, bot_max_chance_get_correct_letter) *
        rng.Range(world_min_chance_get_correct_letter, world_max_chance_get_correct_letter);
    chance_to_buy_vowels =
        rng.Range(bot_min_chance_to_buy_vowels, bot_max_chance_to_buy_vowels) *
        rng.Range(world_min_chance_to_buy_vowels, world_max_chance_to_buy_vowels);
    chance_to_get_correct_vowel =
        rng.Range(bot_min_chance_to_get_correct_vowel, bot_max_chance_to_get_correct_vowel) *
        rng.Range(world_min_chance_to_get_correct_vowel, world_max_chance_to_get_correct_vowel);
    // Taken by reference so that the results stay in the profile. The sentence chances have no
    // world factor.
    for (auto& band : bot_guessed_sentence_ratio_array) {
        band.chance_to_guess_sentence =
            rng.Range(band.min_chance_to_guess_sentence, band.max_chance_to_guess_sentence);
        band.chance_to_get_correct_sentence = rng.Range(band.min_chance_to_get_correct_sentence,
                                                        band.max_chance_to_get_correct_sentence);
    }
}

std::optional<std::string> ChooseBotLetter(float chance, const std::vector<std::string>& right,
                                           const std::vector<std::string>& alphabet,
                                           const std::vector<std::string>& used,
                                           RandomGenerator& rng) {
    // The emptiness test comes first because an empty list has no index to draw.
    auto pickRight = [&]() -> std::optional<std::string> {
        if (right.empty())
            return std::nullopt;
        return right[rng.Below(right.size())];
    };
    auto pickWrong = [&]() -> std::optional<std::string> {
        // Pointers into the alphabet spare copying each candidate; the alphabet outlives this
        // call.
        std::vector<const std::string*> wrong;
        // With alphabet A, B, C, D, right A and used B, the candidates are C and D.
        for (const std::string& letter : alphabet)
            if (!Contains(right, letter) && !Contains(used, letter))
                wrong.push_back(&letter);
        if (wrong.empty())
            return std::nullopt;
        return *wrong[rng.Below(wrong.size())];
    };
    // One draw chooses the side: at chance 0.4 a draw of 0.25 goes for a right letter and 0.7 for
    // a wrong one.
    const float r = rng.Range(0.f, 1.f);
    if (r <= chance) {
        if (auto letter = pickRight())
            return letter;
        return pickWrong();
    }
    // Once no wrong letter is left, the opponent gets a right one even though its draw failed.
    if (auto letter = pickWrong())
        return letter;
    return pickRight();
}

// Answers two separate questions with the same bands: `correctness` selects whether the attempt is
// right, otherwise whether it is made at all.
bool BotSolvingDraw(const BotProfile& profile, const BoardView& board, bool correctness,
                    RandomGenerator& rng) {
    // Three or fewer hidden tiles decide the answer before any draw, so the generator does not
    // advance here.
    if (board.notGuessedCharactersAmount <= BotProfile::alwaysGuessTrue)
        return true;
    // Keeps the division below from dividing by zero.
    if (board.allLettersAmount <= 0)
        return false;
    // With 20 letter tiles and 8 still hidden this is 12 / 20 = 0.6. The casts come before the
    // division, as integer division would give 0.
    const float uncovered =
        static_cast<float>(board.allLettersAmount - board.notGuessedCharactersAmount) /
        static_cast<float>(board.allLettersAmount);
    // Both ends are inclusive, so where bands 0 to 0.5 and 0.5 to 1 meet, the share 0.5 belongs to
    // the earlier one. A failed draw returns false at once; later bands are not tried.
    for (const auto& band : profile.bot_guessed_sentence_ratio_array) {
        if (band.min_guessed_sentence_ratio <= uncovered &&
            uncovered <= band.max_guessed_sentence_ratio) {
            const float chance =
                correctness ? band.chance_to_get_correct_sentence : band.chance_to_guess_sentence;
            return rng.Range(0.f, 1.f) <= chance;
        }
    }
    // A share that falls into a gap between the bands, or a profile without bands, means no.
    return false;
}

// Each flag counts in one state alone: a step that follows the other kind of action waits 2
// seconds instead of 1, while choosing a letter follows without a wait.
float GameplayHelper::GetTime(AI_bot_state state, bool boughtVowel, bool spinnedWheel) {
    switch (state) {
        case AI_bot_state::unknown_minus_1:
        case AI_bot_state::choose_letter:
            return 0;
        case AI_bot_state::unknown_minus_5:
            return 1;
        case AI_bot_state::choose_vowel:
            return spinnedWheel ? 2 : 1;
        case AI_bot_state::spin_wheel:
            return boughtVowel ? 2 : 1;
        default:
            return 1;
    }
}

}  // namespace velmora
