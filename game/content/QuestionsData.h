#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/Question.h"

namespace velmora {

// The questions of one world in one language, with the order they are asked in and
// the position of the next one.
class QuestionsData {
  public:
    QuestionsData() = default;
    QuestionsData(int world, std::string language);

    int world = 1;
    std::string language;
    std::vector<Question> questions;     // file order
    std::vector<int> shuffledQuestions;  // question ids in asking order
    int questionIndex = 0;               // position of the next question to ask

    // "world_sentences_3_pl": the question resource of a world and language.
    static std::string GetFileName(int world, std::string_view language);
    std::string QuestionsPath() const { return GetFileName(world, language); }
    // The order file in the persistent folder: "<folder>/shuffled_3_pl".
    std::filesystem::path ShuffledPath() const;

    // The first question with that id; null when the file has none.
    const Question* GetQuestion(int id) const;
    // The id at the current position (without advancing); -1 when the position is
    // outside the order.
    int GetQuestionIndex() const;
};

}  // namespace velmora
