#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/formats/Ini.h"
#include "game/content/Question.h"
#include "game/content/QuestionsData.h"

namespace velmora {

// Where the question orders are kept: files of the persistent folder in the game.
class QuestionOrderStore {
  public:
    virtual ~QuestionOrderStore() = default;
    // None when there is no order at `path` yet, or it cannot be read.
    virtual std::optional<IniFile> Load(const std::filesystem::path& path) const;
    virtual bool Save(const std::filesystem::path& path, const IniFile& file);
};

// Orders kept in memory for the length of a run, by path: a simulation moves the
// position after every level and must not write a file each time, nor touch the
// player's orders.
class MemoryQuestionOrderStore final : public QuestionOrderStore {
  public:
    std::optional<IniFile> Load(const std::filesystem::path& path) const override;
    bool Save(const std::filesystem::path& path, const IniFile& file) override;

  private:
    std::map<std::filesystem::path, IniFile> files_;
};

// Draws the order in which a world's questions are asked and keeps it, with the
// position of the next question, in an INI file of the persistent folder:
//   [General]   Current_Question_Index = 4
//   [Questions] Question_0 = 7, Question_1 = 2, ...
class QuestionsShuffler {
  public:
    const std::string generalSectionName = "General";
    const std::string currentQuestionIndexName = "Current_Question_Index";
    const std::string questionsSectionName = "Questions";
    const std::string questionKeyPrefix = "Question_";
    const int startingIndex = 0;

    // All ids of the questions, in random order.
    std::vector<int> Shuffle(const std::vector<Question>& questions) const;
    // `leftQuestions` first, as given, then every other id in random order.
    std::vector<int> Shuffle(const std::vector<Question>& questions,
                             const std::vector<int>& leftQuestions) const;

    // Reads the order of a set from its file and completes it with the ids the file
    // lacks (a fresh install, or a question file that grew). A missing file is an
    // empty order at position 0.
    std::vector<int> LoadShuffledQuestions(const std::vector<Question>& questions,
                                           const QuestionsData& set, int& index) const;
    // Slots the ids that `order` lacks in behind the position, in random order, and
    // writes the file when anything changed.
    void AppendQuestions(const std::vector<Question>& questions, std::vector<int>& order, int index,
                         const std::filesystem::path& path) const;

    // Replaces the file's order (position reset to startingIndex).
    bool SaveShuffledQuestions(const std::vector<int>& ids,
                               const std::filesystem::path& path) const;
    // Rewrites the position alone.
    bool SaveNewCurrentQuestionIndex(const std::filesystem::path& path, int index) const;

    // A new order of all the set's questions from position 0, written to its file.
    void ShuffleQuestions(QuestionsData& set) const;

    // Files by default.
    void SetStore(std::shared_ptr<QuestionOrderStore> store);

  private:
    std::shared_ptr<QuestionOrderStore> store_ = std::make_shared<QuestionOrderStore>();
};

}  // namespace velmora
