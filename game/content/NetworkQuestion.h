#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "game/content/Question.h"

namespace velmora {

// The question of an online room as the game server sends it: the sentence
// scrambled, the hint in plain text.
class NetworkQuestion {
  public:
    std::string question;  // scrambled
    std::string hint;

    // The sentence in plain text.
    std::string DecryptQuestion() const;
    std::string Question() const { return DecryptQuestion(); }
    velmora::Question AsQuestion() const;
};

// JSON members "question" and "hint"; a missing or null member reads as empty text.
void to_json(nlohmann::json& j, const NetworkQuestion& q);
void from_json(const nlohmann::json& j, NetworkQuestion& q);

}  // namespace velmora
