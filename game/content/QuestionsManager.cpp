/*
 * Picks the next question to ask and records that it has been taken. A request first settles on a
 * world and language that have a file, then takes that set from the cache or loads it, then walks
 * its order until a sentence passes QuestionFit for the language of play. If a set in another
 * language yields nothing, the English one is tried the same way. World counts, sets and alphabets
 * are filled on first use and kept.
 */
#include "game/content/QuestionsManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/io/Resources.h"
#include "game/content/QuestionFit.h"

namespace velmora {

QuestionsManager* QuestionsManager::Instance() {
    return Singleton<QuestionsManager>::Instance();
}

int QuestionsManager::GetTotalWorlds(std::string_view language) {
    if (auto it = totalWorlds_.find(language); it != totalWorlds_.end())
        return it->second;
    // Counting stops at the first gap: with files for worlds 1, 2 and 4 the count is 2. A count of
    // 0 is cached too.
    int count = 0;
    while (Resources::Exists(QuestionsData::GetFileName(count + 1, language)))
        ++count;
    totalWorlds_.emplace(std::string(language), count);
    return count;
}

QuestionsData* QuestionsManager::GetQuestionsData(int world, std::string_view language) {
    for (auto& set : questionsData_)
        if (set->world == world && set->language == language)
            return set.get();
    auto set = std::make_unique<QuestionsData>(world, std::string(language));
    if (!Resources::Exists(set->QuestionsPath()))
        return nullptr;
    // The questions must be loaded first, because the order is completed from them; the second
    // call also sets questionIndex through its reference parameter.
    set->questions = loader_.LoadQuestions(*set);
    set->shuffledQuestions =
        shuffler_.LoadShuffledQuestions(set->questions, *set, set->questionIndex);
    questionsData_.push_back(std::move(set));
    return questionsData_.back().get();
}

std::optional<QuestionsManager::Source> QuestionsManager::ResolveSource(int world,
                                                                        std::string_view language) {
    if (GetTotalWorlds(language) == 0 && language != kFallbackLanguage) {
        if (warnedFallback_.emplace(language).second)
            Log::Warning("No question files for the language '" + std::string(language) +
                         "'; asking the English questions");
        language = kFallbackLanguage;
    }
    int total = GetTotalWorlds(language);
    if (total == 0) {
        Log::Error("No question files for the language '" + std::string(language) + "'");
        return std::nullopt;
    }
    // total is at least 1 here, which std::clamp needs for a valid range; with 5 worlds, world 9
    // becomes 5 and world 0 becomes 1.
    if (world < 1 || world > total) {
        int clamped = std::clamp(world, 1, total);
        Log::Warning("No question file for world " + std::to_string(world) + " in '" +
                     std::string(language) + "'; asking world " + std::to_string(clamped));
        world = clamped;
    }
    return Source{world, std::string(language)};
}

// An unknown language stores an empty alphabet, which turns the letter check off. The returned
// reference survives later insertions, as std::map does not move its elements.
const std::vector<std::string>& QuestionsManager::AlphabetOf(const std::string& language) {
    auto it = alphabets_.find(language);
    if (it == alphabets_.end())
        it = alphabets_.emplace(language, QuestionFit::Alphabet(language)).first;
    return it->second;
}

std::optional<Question> QuestionsManager::NextPlayable(QuestionsData& set,
                                                       const std::string& playLanguage) {
    if (set.questions.empty())
        return std::nullopt;
    // Enough steps to walk the whole order once, draw it again and walk it again;
    // after that no question of the set can be played.
    const size_t limit = set.shuffledQuestions.size() + 2 * set.questions.size() + 2;
    bool reshuffled = false;
    // With 3 ids and 3 questions the limit is 3 + 6 + 2 = 11, while two full walks and the draw
    // between them take 7 steps; the second run off the end returns at step 8.
    for (size_t step = 0; step < limit; ++step) {
        if (set.questionIndex < 0 ||
            set.questionIndex >= static_cast<int>(set.shuffledQuestions.size())) {
            if (reshuffled)
                return std::nullopt;
            Log::Info("Every question of " + set.QuestionsPath() +
                      " has been asked; drawing a new order");
            shuffler_.ShuffleQuestions(set);
            reshuffled = true;
            continue;
        }
        // The position is moved and saved before the question is checked, so one that gets skipped
        // is not met again on this walk.
        int id = set.GetQuestionIndex();
        ++set.questionIndex;
        shuffler_.SaveNewCurrentQuestionIndex(set.ShuffledPath(), set.questionIndex);

        const Question* question = set.GetQuestion(id);
        if (!question) {
            Log::Warning("The question order of " + set.QuestionsPath() + " names question " +
                         std::to_string(id) + ", which the file does not have; skipped");
            continue;
        }
        std::string problem =
            QuestionFit::Problem(question->Text(), playLanguage, AlphabetOf(playLanguage));
        if (!problem.empty()) {
            Log::Warning("Question " + std::to_string(id) + " of " + set.QuestionsPath() +
                         " cannot be played in '" + playLanguage + "' (" + problem + "); skipped");
            continue;
        }
        return *question;
    }
    return std::nullopt;
}

Question QuestionsManager::GetNextQuestion(int world, std::string_view language) {
    // Kept apart from the source's language: English questions asked in its place must still use
    // only letters this language's keyboards have.
    const std::string playLanguage(language);
    std::optional<Source> source = ResolveSource(world, language);
    if (source) {
        if (QuestionsData* set = GetQuestionsData(source->world, source->language))
            if (auto question = NextPlayable(*set, playLanguage))
                return *question;
        if (source->language != kFallbackLanguage) {
            Log::Warning("No playable question in " +
                         QuestionsData::GetFileName(source->world, source->language) +
                         "; asking the English questions");
            // Resolves the world that was asked for, not the clamped one, since English may have
            // more worlds.
            if (std::optional<Source> english = ResolveSource(world, kFallbackLanguage))
                if (QuestionsData* set = GetQuestionsData(english->world, english->language))
                    if (auto question = NextPlayable(*set, playLanguage))
                        return *question;
        }
    }
    Log::Error("No playable question for world " + std::to_string(world) + " in '" + playLanguage +
               "'");
    return Question{};
}

Question QuestionsManager::GetRandomQuestion(std::string_view language) {
    int total = GetTotalWorlds(language);
    if (total == 0)
        total = GetTotalWorlds(kFallbackLanguage);
    // The upper bound is exclusive. With no worlds at all this draws world 1, and GetNextQuestion
    // logs the failure and returns an empty question.
    int world = Random::Range(1, std::max(total, 1) + 1);
    return GetNextQuestion(world, language);
}

}  // namespace velmora
