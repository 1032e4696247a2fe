/*
 * Draws the order questions are asked in and keeps it, with the current position, in an INI file
 * behind a replaceable store. Loading reads the stored ids and, when the order is shorter than the
 * question list, slips in the missing ones and saves the result; a full redraw replaces both order
 * and position. Ids read from the store are not checked against the questions, so the caller has
 * to skip unknown ones.
 */
#include "game/content/QuestionsShuffler.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/formats/Ini.h"

namespace velmora {

std::optional<IniFile> QuestionOrderStore::Load(const std::filesystem::path& path) const {
    return IniFile::TryLoad(path);
}

bool QuestionOrderStore::Save(const std::filesystem::path& path, const IniFile& file) {
    return file.Save(path);
}

std::optional<IniFile> MemoryQuestionOrderStore::Load(const std::filesystem::path& path) const {
    auto it = files_.find(path);
    if (it == files_.end())
        return std::nullopt;
    return it->second;
}

bool MemoryQuestionOrderStore::Save(const std::filesystem::path& path, const IniFile& file) {
    files_[path] = file;
    return true;
}

void QuestionsShuffler::SetStore(std::shared_ptr<QuestionOrderStore> store) {
    // A null store brings back the file store, so store_ is not left null.
    store_ = store ? std::move(store) : std::make_shared<QuestionOrderStore>();
}

std::vector<int> QuestionsShuffler::Shuffle(const std::vector<Question>& questions) const {
    return Shuffle(questions, {});
}

// leftQuestions keep their order at the front and only the rest is shuffled: with questions 0 to 3
// and {2} left, 2 comes first and 0, 1 and 3 follow in random order.
std::vector<int> QuestionsShuffler::Shuffle(const std::vector<Question>& questions,
                                            const std::vector<int>& leftQuestions) const {
    std::unordered_set<int> left(leftQuestions.begin(), leftQuestions.end());
    std::vector<int> rest;
    for (const Question& q : questions)
        if (!left.contains(q.QuestionId()))
            rest.push_back(q.QuestionId());
    velmora::Shuffle(rest);
    std::vector<int> order = leftQuestions;
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

std::vector<int> QuestionsShuffler::LoadShuffledQuestions(const std::vector<Question>& questions,
                                                          const QuestionsData& set,
                                                          int& index) const {
    const std::filesystem::path path = set.ShuffledPath();
    IniFile file = store_->Load(path).value_or(IniFile{});
    bool garbage = false;
    // Asks twice with different defaults to tell a written 0 from text: 0 reads as 0 both times,
    // while text gives back 0 and then 1. HasKey keeps a missing key from counting as garbage.
    auto readInt = [&](const std::string& section, const std::string& key) {
        int value = file.GetInt(section, key, 0);
        if (value == 0 && file.GetInt(section, key, 1) == 1 && file.HasKey(section, key))
            garbage = true;
        return value;
    };

    std::vector<int> order;
    for (int i = startingIndex;; ++i) {
        std::string key = questionKeyPrefix + std::to_string(i);
        if (!file.HasKey(questionsSectionName, key))
            break;
        order.push_back(readInt(questionsSectionName, key));
    }
    index = readInt(generalSectionName, currentQuestionIndexName);
    if (garbage)
        Log::Warning("Question order " + path.string() +
                     ": a value is not a number and reads as 0");

    AppendQuestions(questions, order, index, path);
    return order;
}

void QuestionsShuffler::AppendQuestions(const std::vector<Question>& questions,
                                        std::vector<int>& order, int index,
                                        const std::filesystem::path& path) const {
    if (order.size() >= questions.size())
        return;
    std::unordered_set<int> present(order.begin(), order.end());
    std::vector<int> missing;
    for (const Question& q : questions)
        if (!present.contains(q.QuestionId()))
            missing.push_back(q.QuestionId());
    velmora::Shuffle(missing);
    // Behind the question at the position, so the one the player is about to get
    // stays next; a garbage negative position counts as the start.
    size_t at = std::min(order.size(), static_cast<size_t>(std::max(index, -1) + 1));
    // With 5 ids and position 2, the new ids go in before position 3. At position 5, where the
    // order is used up, they go to the end and are asked next.
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), missing.begin(), missing.end());
    // The order is saved before the position, because saving an order stores startingIndex as the
    // position and would overwrite it.
    SaveShuffledQuestions(order, path);
    SaveNewCurrentQuestionIndex(path, index);
}

bool QuestionsShuffler::SaveShuffledQuestions(const std::vector<int>& ids,
                                              const std::filesystem::path& path) const {
    // Starts from the stored file so that its other sections stay. The two sections are cleared
    // because loading reads keys until one is missing: a new order of 3 written over 5 would
    // otherwise keep the old fourth and fifth ids.
    IniFile file = store_->Load(path).value_or(IniFile{});
    file.DeleteSection(generalSectionName);
    file.DeleteSection(questionsSectionName);
    file.SetInt(generalSectionName, currentQuestionIndexName, startingIndex);
    for (size_t i = 0; i < ids.size(); ++i)
        file.SetInt(questionsSectionName, questionKeyPrefix + std::to_string(i), ids[i]);
    return store_->Save(path, file);
}

bool QuestionsShuffler::SaveNewCurrentQuestionIndex(const std::filesystem::path& path,
                                                    int index) const {
    // Loaded whole before the change, so that the ids are saved back along with the new position.
    IniFile file = store_->Load(path).value_or(IniFile{});
    file.SetInt(generalSectionName, currentQuestionIndexName, index);
    return store_->Save(path, file);
}

// Nothing of the old order is carried over, so the question asked last may come first again.
void QuestionsShuffler::ShuffleQuestions(QuestionsData& set) const {
    set.shuffledQuestions = Shuffle(set.questions);
    set.questionIndex = startingIndex;
    const std::filesystem::path path = set.ShuffledPath();
    SaveShuffledQuestions(set.shuffledQuestions, path);
    SaveNewCurrentQuestionIndex(path, set.questionIndex);
}

}  // namespace velmora
