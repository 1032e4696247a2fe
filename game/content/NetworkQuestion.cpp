/*
 * Carries a question between JSON and the game's Question type; the sentence stays scrambled in
 * both the object and the JSON and is decoded anew on each call.
 */
#include "game/content/NetworkQuestion.h"

#include <nlohmann/json.hpp>

#include "game/content/DES.h"

namespace velmora {

std::string NetworkQuestion::DecryptQuestion() const {
    return DES::DecryptBase64(question);
}

velmora::Question NetworkQuestion::AsQuestion() const {
    return velmora::Question(velmora::Question::kNoFileId, DecryptQuestion(), hint);
}

void to_json(nlohmann::json& j, const NetworkQuestion& q) {
    j = nlohmann::json{{"question", q.question}, {"hint", q.hint}};
}

void from_json(const nlohmann::json& j, NetworkQuestion& q) {
    // The type is tested before reading, so a number or array in place of the text gives empty
    // text instead of an exception.
    auto text = [&](const char* key) {
        if (!j.is_object())
            return std::string{};
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string{};
    };
    q.question = text("question");
    q.hint = text("hint");
}

}  // namespace velmora
