/*
 * Names the question resource and the order file of a world and language, and looks up questions
 * by id and ids by asking position.
 */
#include "game/content/QuestionsData.h"

#include "engine/io/Files.h"

namespace velmora {

QuestionsData::QuestionsData(int world, std::string language)
    : world(world), language(std::move(language)) {}

std::string QuestionsData::GetFileName(int world, std::string_view language) {
    return "world_sentences_" + std::to_string(world) + "_" + std::string(language);
}

std::filesystem::path QuestionsData::ShuffledPath() const {
    return PersistentData::Path() / ("shuffled_" + std::to_string(world) + "_" + language);
}

// The result points into questions, so it is good only until that vector changes.
const Question* QuestionsData::GetQuestion(int id) const {
    for (const Question& q : questions)
        if (q.QuestionId() == id)
            return &q;
    return nullptr;
}

// With the order {7, 2}, position 1 gives id 2 and position 2 gives -1.
int QuestionsData::GetQuestionIndex() const {
    if (questionIndex < 0 || questionIndex >= static_cast<int>(shuffledQuestions.size()))
        return -1;
    return shuffledQuestions[static_cast<size_t>(questionIndex)];
}

}  // namespace velmora
