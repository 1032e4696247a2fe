/*
 * Adapts the scene's sentence panel to the board interface that the engine works with. It keeps no
 * game state of its own: the letters and the solving state stay in the panel, and each call goes
 * straight to it.
 */
#pragma once

#include "engine/scene/Weak.h"
#include "game/board/SentencePanelController.h"
#include "game/game_room/GameRoomInterfaces.h"

namespace velmora {

// The room's sentence board seen through the engine's board operations. Reads as an
// empty, solved-nothing board once the board is gone.
class SentencePanelBoard final : public IGameRoomBoard {
  public:
    explicit SentencePanelBoard(SentencePanelController* board) : board_(board) {}

    // Null once the panel is gone, so test the result at each use.
    SentencePanelController* Board() const { return board_.Get(); }

    void SetSentence(std::string_view sentence, std::string_view hint) override;
    int GetUncoverLettersAmount(std::string_view letter) const override;
    void UncoverLetter(const std::string& letter, bool usingHint) override;
    void UncoverSentence() override;
    void DeleteAllSolvingCharacters() override;
    bool CheckIfSolvingIsCorrect() const override;
    std::string UseHintOnSentencePanel() override;
    // This list and the two below are handed out by reference, not as copies.
    const std::vector<std::string>& NotGuessedVowels() const override;
    const std::vector<std::string>& NotGuessedConsonants() const override;
    const std::vector<std::string>& UsedCharacters() const override;
    int NotGuessedCharactersAmount() const override;
    int GetAllLettersAmountInSentence() const override;

  private:
    // Weak, so the adapter does not own the panel or keep it alive.
    WeakRef<SentencePanelController> board_;
};

}  // namespace velmora
