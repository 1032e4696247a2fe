/*
 * Builds the question list from the numbered sections of an INI file, giving each question its
 * section number as its id.
 */
#include "game/content/QuestionsLoader.h"

#include <string>

namespace velmora {

std::vector<Question> QuestionsLoader::LoadQuestions(const QuestionsData& set) const {
    return LoadQuestions(IniFile::FromResource(set.QuestionsPath()));
}

std::vector<Question> QuestionsLoader::LoadQuestions(const IniFile& file) const {
    std::vector<Question> questions;
    // Sections 0, 1 and 3 give two questions, because the missing 2 ends the loop.
    for (int n = questionKeySuffixStartIndex;; ++n) {
        std::string section = std::string(questionKeyPrefix) + std::to_string(n);
        if (!file.HasSection(section))
            break;
        questions.emplace_back(n, file.GetString(section, questionKey),
                               file.GetString(section, hintKey));
    }
    return questions;
}

}  // namespace velmora
