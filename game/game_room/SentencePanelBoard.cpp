/*
 * Passes the engine's board calls on to the scene's sentence panel. The panel is held weakly and
 * looked up anew in each method, so the scene may destroy it while the engine still runs. After
 * that, changes are skipped and reads give neutral values: zero, false, an empty string or an
 * empty list.
 */
#include "game/game_room/SentencePanelBoard.h"

namespace velmora {
namespace {
// The list getters return references, so their fallback has to outlive the call.
const std::vector<std::string> kNone;
}

void SentencePanelBoard::SetSentence(std::string_view sentence, std::string_view hint) {
    if (auto* b = board_.Get())
        b->SetSentence(sentence, hint);
}

int SentencePanelBoard::GetUncoverLettersAmount(std::string_view letter) const {
    auto* b = board_.Get();
    return b ? b->GetUncoverLettersAmount(letter) : 0;
}

void SentencePanelBoard::UncoverLetter(const std::string& letter, bool usingHint) {
    if (auto* b = board_.Get())
        b->UncoverLetter(letter, usingHint);
}

void SentencePanelBoard::UncoverSentence() {
    if (auto* b = board_.Get())
        b->UncoverSentence();
}

void SentencePanelBoard::DeleteAllSolvingCharacters() {
    if (auto* b = board_.Get())
        b->DeleteAllSolvingCharacters();
}

// A missing board counts as a wrong solution, so its loss cannot win a level.
bool SentencePanelBoard::CheckIfSolvingIsCorrect() const {
    auto* b = board_.Get();
    return b && b->CheckIfSolvingIsCorrect();
}

std::string SentencePanelBoard::UseHintOnSentencePanel() {
    auto* b = board_.Get();
    return b ? b->UseHintOnSentencePanel() : std::string{};
}

const std::vector<std::string>& SentencePanelBoard::NotGuessedVowels() const {
    auto* b = board_.Get();
    return b ? b->GetNotGuessedVowels() : kNone;
}

const std::vector<std::string>& SentencePanelBoard::NotGuessedConsonants() const {
    auto* b = board_.Get();
    return b ? b->GetNotGuessedConsonants() : kNone;
}

const std::vector<std::string>& SentencePanelBoard::UsedCharacters() const {
    auto* b = board_.Get();
    return b ? b->GetUsedLetters() : kNone;
}

// Zero also stands for a missing board, so it does not by itself prove that the sentence was
// uncovered.
int SentencePanelBoard::NotGuessedCharactersAmount() const {
    auto* b = board_.Get();
    return b ? b->GetNotGuessedCharactersAmount() : 0;
}

int SentencePanelBoard::GetAllLettersAmountInSentence() const {
    auto* b = board_.Get();
    return b ? b->GetAllLettersAmountInSentence() : 0;
}

}  // namespace velmora
