#pragma once

#include <string>

#include "game/wheel/WheelPiece.h"

namespace velmora::RoomTexts {

// What the message line says a spin landed on, in the run's language: the amount
// with its currency ("500 $"), "+1 hint", the losses ("-500 $", "-50 %"), or the
// names of the bankrupt and lose-a-turn fields.
std::string FieldText(const WheelPiece& piece);

// What `count` uncovered letters earned on the field: "+2 000 $", "+2 hint"; empty
// for a field that pays nothing.
std::string Earned(const WheelPiece& piece, int count);

// Why the vowel button is off while vowels are still hidden: one vowel a turn, or
// not enough money ("A vowel costs 200 $"); empty when it is on.
std::string VowelNote(bool vowelAllowedThisTurn, int money, int price);

// Why the spin button is off while consonants are still hidden: one spin a turn
// (rooms other than the story's).
std::string SpinNote();

}  // namespace velmora::RoomTexts
