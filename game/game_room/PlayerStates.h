#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// The last step a player took. The turn engine reacts to it; the numbers of the
// steps that travel as moves equal their MoveType.
enum class AI_bot_state : std::int32_t {
    unknown_minus_5 = -5,  // handled like unknown_minus_1
    unknown_minus_2 = -2,  // the turn ended
    unknown_minus_1 = -1,  // the turn has not begun
    want_to_buy_vowel = 1,
    choose_vowel = 2,
    want_to_guess_sentence = 3,
    correct_guess_sentence = 4,  // a solution was submitted
    spin_wheel = 5,              // a wheel field was won
    choose_letter = 6,           // a consonant was named
    pass = 7,
    want_to_spin_wheel = 8,
    cancel_buy_vowel = 9,
    cancel_solve = 10,
    hide_consonants = 11,  // the vowel keyboard was closed
};

std::string_view AI_bot_stateName(AI_bot_state state);

// Move kinds on the wire. A named consonant goes out as SpinWheel with its letter;
// ChooseLetter is never sent.
enum class MoveType : std::int32_t {
    ChooseVowel = 2,
    GuessSentece = 4,
    SpinWheel = 5,
    ChooseLetter = 6,
    Pass = 7,
};

// The colour of a seat's frame, in seat order.
enum class FrameColor : std::int32_t {
    BLUE = 0,
    YELLOW = 1,
    GREEN = 2,
    VIOLET = 3,
};

}  // namespace velmora
