#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/common/GameType.h"
#include "game/game_room/PlayerStates.h"

namespace velmora {

// One solving band of a computer opponent: while the uncovered share of the sentence
// lies in [min, max] it tries to solve with one chance and is right with another.
struct bot_guessed_sentence_ratio {
    float min_guessed_sentence_ratio = 0;
    float max_guessed_sentence_ratio = 1;
    float min_chance_to_guess_sentence = 1;
    float max_chance_to_guess_sentence = 1;
    float min_chance_to_get_correct_sentence = 1;
    float max_chance_to_get_correct_sentence = 1;
    float chance_to_guess_sentence = 0;
    float chance_to_get_correct_sentence = 0;
};

// The behaviour of one computer opponent: the ranges of its two profile files (one for
// the world, one for the level type) and the chances drawn from them once per level.
// The opponent never sees the sentence; being right is a draw against these chances.
struct BotProfile {
    static constexpr int alwaysGuessTrue = 3;

    std::vector<bot_guessed_sentence_ratio> bot_guessed_sentence_ratio_array;
    float world_min_chance_get_correct_letter = 1, world_max_chance_get_correct_letter = 1;
    float world_min_chance_to_buy_vowels = 1, world_max_chance_to_buy_vowels = 1;
    float world_min_chance_to_get_correct_vowel = 1, world_max_chance_to_get_correct_vowel = 1;
    float bot_min_chance_get_correct_letter = 1, bot_max_chance_get_correct_letter = 1;
    float bot_min_chance_to_buy_vowels = 1, bot_max_chance_to_buy_vowels = 1;
    float bot_min_chance_to_get_correct_vowel = 1, bot_max_chance_to_get_correct_vowel = 1;

    float chance_to_buy_vowels = 0;
    float chance_to_get_correct_vowel = 0;
    float chance_get_correct_letter = 0;

    // "worlds_bots/world_bots_<world>" and "bot_types/bot_type_<type>" (the bare name
    // for a type outside 1..3). A missing file or key keeps the defaults above.
    static std::string WorldResource(int worldId);
    static std::string TypeResource(LevelType levelType);
    void Load(int worldId, LevelType levelType);
    // Draws the chances, in the order the profile fixes them.
    void DrawChances(RandomGenerator& rng = Random::General());
};

// What the opponent's decisions need to know of the board.
struct BoardView {
    std::vector<std::string> notGuessedVowels;
    std::vector<std::string> notGuessedConsonants;
    std::vector<std::string> usedCharacters;
    int notGuessedCharactersAmount = 0;
    int allLettersAmount = 0;  // letter tiles of the sentence
};

// A right letter (one still hidden) with the chance, else a wrong one that is neither
// hidden nor used; either falls back to the other. None when neither exists.
std::optional<std::string> ChooseBotLetter(float chance, const std::vector<std::string>& right,
                                           const std::vector<std::string>& alphabet,
                                           const std::vector<std::string>& used,
                                           RandomGenerator& rng = Random::General());

// Whether the opponent solves (or is right), by the first band that holds the
// uncovered share. With few tiles left it always is.
bool BotSolvingDraw(const BotProfile& profile, const BoardView& board, bool correctness,
                    RandomGenerator& rng = Random::General());

class GameplayHelper {
  public:
    // How long a computer opponent waits before its next step, in seconds.
    static float GetTime(AI_bot_state state, bool boughtVowel, bool spinnedWheel);
};

}  // namespace velmora
