#pragma once

#include <string_view>
#include <vector>

#include "engine/formats/Ini.h"
#include "game/content/Question.h"
#include "game/content/QuestionsData.h"

namespace velmora {

// Reads a question file: sections "question_0", "question_1", ... each with
// "question_text" and "hint". The first missing number ends the file.
class QuestionsLoader {
  public:
    static constexpr std::string_view questionKeyPrefix = "question_";
    static constexpr std::string_view questionKey = "question_text";
    static constexpr std::string_view hintKey = "hint";
    static constexpr int questionKeySuffixStartIndex = 0;

    // The questions of the resource named by the set's QuestionsPath; none when the
    // resource is missing.
    std::vector<Question> LoadQuestions(const QuestionsData& set) const;
    std::vector<Question> LoadQuestions(const IniFile& file) const;
};

}  // namespace velmora
