#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"
#include "game/content/Question.h"
#include "game/content/QuestionsData.h"
#include "game/content/QuestionsLoader.h"
#include "game/content/QuestionsShuffler.h"

namespace velmora {

// The question service of the run: loads a world's questions and order on first
// use, keeps them, and hands the game room the next question.
class QuestionsManager : public Component {
  public:
    // Questions are asked in this language when a language has no files yet.
    static constexpr std::string_view kFallbackLanguage = "en";

    static QuestionsManager* Instance();

    // The next question of a world (story mode); moves the world's position on and
    // writes it at once. Always a question: an order that is used up, or names a
    // question the file no longer has, is drawn again, and sentences that cannot be
    // played are skipped.
    Question GetNextQuestion(int world, std::string_view language);
    // The next question of a world drawn uniformly from 1..GetTotalWorlds (hot seat).
    Question GetRandomQuestion(std::string_view language);
    // Worlds with a question file in the language, counted once per run.
    int GetTotalWorlds(std::string_view language);

    // The set of a world and language, loaded with its order on first use. Null when
    // the language has no file for the world.
    QuestionsData* GetQuestionsData(int world, std::string_view language);

    const QuestionsLoader& loader() const { return loader_; }
    const QuestionsShuffler& shuffler() const { return shuffler_; }
    // Where the orders are read and written (files of the persistent folder unless
    // told otherwise); sets already loaded keep the order they read.
    void UseOrderStore(std::shared_ptr<QuestionOrderStore> store) {
        shuffler_.SetStore(std::move(store));
    }

  private:
    struct Source {
        int world;
        std::string language;
    };
    std::optional<Source> ResolveSource(int world, std::string_view language);
    // The next question of the set whose letters all stand on the keyboards of
    // playLanguage, which need not be the set's own language.
    std::optional<Question> NextPlayable(QuestionsData& set, const std::string& playLanguage);
    const std::vector<std::string>& AlphabetOf(const std::string& language);

    QuestionsLoader loader_;
    QuestionsShuffler shuffler_;
    // Pointers stay valid: sets are never released during the run.
    std::vector<std::unique_ptr<QuestionsData>> questionsData_;
    std::map<std::string, int, std::less<>> totalWorlds_;
    std::map<std::string, std::vector<std::string>, std::less<>> alphabets_;
    std::set<std::string, std::less<>> warnedFallback_;
};

}  // namespace velmora
