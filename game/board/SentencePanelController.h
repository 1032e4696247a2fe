#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "game/board/SentenceLetter.h"
#include "game/common/SentenceLayout.h"

namespace velmora {

class Text;

// The sentence board: the hidden sentence as tiles in four rows of slots, with its
// category above. The game state changes at once on every call; the pictures follow
// over time (reveal animations run on the board's routines and the tiles' tweens).
//
// The board's node holds children "Row_1".."Row_4", each with "Slot_1".. in reading
// order, and optionally a "HintText" text. Build() makes such a node.
class SentencePanelController : public Behaviour {
  public:
    static constexpr int rowsNumber = BoardGeometry::rowsNumber;
    static constexpr int lettersInShortRow = BoardGeometry::lettersInShortRow;
    static constexpr int lettersInLongRow = BoardGeometry::lettersInLongRow;
    static constexpr std::string_view kTemplateName = "SentencePanel";

    static constexpr double kLetterRevealDelay = 0.8;
    static constexpr double kLetterRevealGap = 0.4;
    static constexpr double kSentenceRevealGap = 0.07;

    // The board with its rows, slots and hint text under `parent`.
    static SentencePanelController* Build(Node& parent);
    // "SentencePanel" and "SentenceLetter", unless registered already.
    static void RegisterTemplates();

    std::vector<WeakRef<Node>> slotsList;  // 48, reading order; none where the layout lacks one
    std::vector<SentenceLetter*> slotsWithChar;
    std::vector<std::string> notGuessedVowels;
    std::vector<std::string> notGuessedConsonants;
    std::vector<std::string> usedCharacters;
    int notGuessedCharactersAmount = 0;
    int numberOfUncoveredLetters = 0;
    SentenceLetter* highlightedSlot = nullptr;
    std::string hintText;
    bool isUncovering = false;

    // These fix the board's height when it starts; either may be left unset.
    WeakRef<Node> topPivot;
    WeakRef<Node> messagePanel;

    // The letters the analysis sorts into vowels and consonants. Without a call the
    // run's language is read on the first SetSentence.
    void SetAlphabet(std::vector<std::string> vowels, std::vector<std::string> consonants);

    void DefineConnections();

    // Both texts arrive upper-cased. A sentence that does not fit (more than four
    // lines, a line longer than its row) is refused with an error in the log and
    // leaves the board empty; the result says whether it was laid out, so the caller
    // can pick another question instead of playing an empty board.
    bool SetSentence(std::string_view sentence, std::string_view hint);
    int GetUncoverLettersAmount(std::string_view letter) const;
    void UncoverLetter(const std::string& letterToUncover, bool usingHint);
    void UncoverSentence();
    std::string UseHintOnSentencePanel();

    void FindFirstFreeSlotToSolveSentence();
    void SetSolvingCharacter(const std::string& solvingCharacter);
    void DeleteLastSolvingCharacter();
    void DeleteAllSolvingCharacters();
    bool CheckIfSolvingIsCorrect() const;
    bool IsAnySolvingSlotEmpty() const;
    bool IsCharacterInUsedCharacters(std::string_view character) const;

    const std::vector<std::string>& GetNotGuessedVowels() const { return notGuessedVowels; }
    const std::vector<std::string>& GetNotGuessedConsonants() const { return notGuessedConsonants; }
    int GetNotGuessedCharactersAmount() const { return notGuessedCharactersAmount; }
    const std::vector<std::string>& GetUsedLetters() const { return usedCharacters; }
    // Number of tiles on the board (every non-space character).
    int GetAllLettersAmountInSentence() const { return static_cast<int>(slotsWithChar.size()); }

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void ClearTiles();
    void AnalyseHiddenLetters();
    void LoadAlphabetIfNeeded();
    void StartReveal(const std::vector<SentenceLetter*>& tiles, double startDelay, double gap,
                     bool withSound);
    Routine RevealSequence(std::vector<WeakRef<SentenceLetter>> tiles, double startDelay,
                           double gap, bool withSound);

    Text* hintTextView_ = nullptr;
    std::vector<std::string> vowels_;
    std::vector<std::string> consonants_;
    bool alphabetSet_ = false;
    bool connected_ = false;
};

}  // namespace velmora
