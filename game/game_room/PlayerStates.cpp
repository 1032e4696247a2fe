/*
 * Spells out a player's step as the name of its enumerator, so spin_wheel gives "spin_wheel". The
 * views point at string literals, which live as long as the program, so callers may keep them
 * without a copy.
 */
#include "game/game_room/PlayerStates.h"

namespace velmora {

std::string_view AI_bot_stateName(AI_bot_state state) {
    switch (state) {
        case AI_bot_state::unknown_minus_5:
            return "unknown_minus_5";
        case AI_bot_state::unknown_minus_2:
            return "unknown_minus_2";
        case AI_bot_state::unknown_minus_1:
            return "unknown_minus_1";
        case AI_bot_state::want_to_buy_vowel:
            return "want_to_buy_vowel";
        case AI_bot_state::choose_vowel:
            return "choose_vowel";
        case AI_bot_state::want_to_guess_sentence:
            return "want_to_guess_sentence";
        case AI_bot_state::correct_guess_sentence:
            return "correct_guess_sentence";
        case AI_bot_state::spin_wheel:
            return "spin_wheel";
        case AI_bot_state::choose_letter:
            return "choose_letter";
        case AI_bot_state::pass:
            return "pass";
        case AI_bot_state::want_to_spin_wheel:
            return "want_to_spin_wheel";
        case AI_bot_state::cancel_buy_vowel:
            return "cancel_buy_vowel";
        case AI_bot_state::cancel_solve:
            return "cancel_solve";
        case AI_bot_state::hide_consonants:
            return "hide_consonants";
    }
    // A number without an enumerator, such as 0 or -3, ends up here and gives an empty view. The
    // switch has no default, so a new state also reads as empty until it gets its own case.
    return {};
}

}  // namespace velmora
