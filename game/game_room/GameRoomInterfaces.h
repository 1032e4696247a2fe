#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "game/common/GameType.h"
#include "game/game_room/ActionNotifications.h"
#include "game/game_room/PlayerStates.h"
#include "game/wheel/WheelPiece.h"

// What the turn engine needs from the board, the wheel, the bottom panel and the
// wallet, and nothing more. The room's real parts implement these (or are wrapped);
// tests and tools hand in small stand-ins and run the engine without a screen.

namespace velmora {

// The sentence board as the engine and the computer opponents see it.
class IGameRoomBoard {
  public:
    virtual ~IGameRoomBoard() = default;

    virtual void SetSentence(std::string_view sentence, std::string_view hint) = 0;
    // Hidden tiles showing the letter: 0 for a letter not in the sentence or uncovered.
    virtual int GetUncoverLettersAmount(std::string_view letter) const = 0;
    virtual void UncoverLetter(const std::string& letter, bool usingHint) = 0;
    virtual void UncoverSentence() = 0;
    virtual void DeleteAllSolvingCharacters() = 0;
    virtual bool CheckIfSolvingIsCorrect() const = 0;
    // Uncovers one hidden letter and returns it; empty when none is hidden.
    virtual std::string UseHintOnSentencePanel() = 0;
    virtual const std::vector<std::string>& NotGuessedVowels() const = 0;
    virtual const std::vector<std::string>& NotGuessedConsonants() const = 0;
    // For the computer opponents' decisions.
    virtual const std::vector<std::string>& UsedCharacters() const = 0;
    virtual int NotGuessedCharactersAmount() const = 0;
    virtual int GetAllLettersAmountInSentence() const = 0;
};

// A board with no sentence: every question answers "nothing". What the engine talks
// to before it is given a board; tests derive from it and answer what they need.
class NullGameRoomBoard : public IGameRoomBoard {
  public:
    void SetSentence(std::string_view, std::string_view) override {}
    int GetUncoverLettersAmount(std::string_view) const override { return 0; }
    void UncoverLetter(const std::string&, bool) override {}
    void UncoverSentence() override {}
    void DeleteAllSolvingCharacters() override {}
    bool CheckIfSolvingIsCorrect() const override { return false; }
    std::string UseHintOnSentencePanel() override { return {}; }
    const std::vector<std::string>& NotGuessedVowels() const override { return none_; }
    const std::vector<std::string>& NotGuessedConsonants() const override { return none_; }
    const std::vector<std::string>& UsedCharacters() const override { return none_; }
    int NotGuessedCharactersAmount() const override { return 0; }
    int GetAllLettersAmountInSentence() const override { return 0; }

  private:
    std::vector<std::string> none_;
};

// The wheel overlay. The engine subscribes when it shows the wheel and drops the
// subscription in its handler.
class IGameRoomWheel {
  public:
    using PieceHandler = std::function<void(const WheelPiece&)>;

    virtual ~IGameRoomWheel() = default;

    virtual void InitializeWheel(GameType gameType, LevelType levelType) = 0;
    virtual void HideOnStart() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Called once per completed spin with the chosen field, while the token lives.
    [[nodiscard]] virtual Subscription SubscribePieceSelected(PieceHandler handler) = 0;
    // The fields of this wheel, in layout order.
    virtual const std::vector<WheelPiece>& WheelPieces() const = 0;
};

// A panel of the bottom panel that takes turns with the others: the input buttons,
// the three keyboards and the two waiting panels. At most one is up at a time.
class IBottomPanel {
  public:
    virtual ~IBottomPanel() = default;
    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// One text of the message line. An empty prize shows no prize line.
struct MessageData {
    std::string title;
    std::string prize;
    float delay = 0;

    bool operator==(const MessageData&) const = default;
};

enum class TimerSize : std::int32_t {
    Small = 0,  // whole seconds
    Large = 1,  // the long time format
};

// What the local player asks of the room through the bottom panel: the four turn
// buttons and the hint button. The engine hands them in bound to itself, so a press
// that lands after the room has gone does nothing.
struct GameRoomInput {
    std::function<void()> buyVowel;
    std::function<void()> spinWheel;
    std::function<void()> solve;
    std::function<void()> pass;
    std::function<void()> useHint;
};

// The bottom panel as the engine drives it. Every call that shows a panel hides the
// one that was up before.
class IGameRoomBottomPanel {
  public:
    using LetterHandler = std::function<void(const std::string&)>;
    using Action = std::function<void()>;

    virtual ~IGameRoomBottomPanel() = default;

    // Where the panel's buttons go; given once, when the engine takes the panel.
    virtual void SetInput(GameRoomInput input) { (void)input; }

    // Hides the active panel and the hint button.
    virtual void HideAll() = 0;
    virtual void ShowInputButtons(bool isVowelActive, bool isSpinActive, bool vowelsExists,
                                  bool consonantsExists) = 0;
    // Why the vowel and spin buttons are off (empty: no word), shown with the next input
    // buttons.
    virtual void SetInputNotes(std::string vowelNote, std::string spinNote) {
        (void)vowelNote;
        (void)spinNote;
    }
    virtual void ShowVowelsKeyboard(LetterHandler onSelected, Action onCanceled) = 0;
    virtual void ShowConsonantsKeyboard(LetterHandler onSelected) = 0;
    virtual void ShowSolvingKeyboard(Action onAccept, Action onClose) = 0;
    // Greys the letter on all three keyboards.
    virtual void DisableLetter(const std::string& letter) = 0;
    virtual void ShowMessage(const MessageData& message) = 0;
    virtual void HideMessage() = 0;
    virtual void ShowNotification(std::shared_ptr<const ActionNotifications::IActionData> data) = 0;
    virtual void ShowWaitForMovePanel() = 0;
    virtual void ShowWaitToStartPanel(int turnID, Action onStartGame) = 0;
    virtual void SetupTime(float seconds, TimerSize size, Action onTimesOut) = 0;
    virtual void ShowTimer() = 0;
    virtual void StartTimer() = 0;
    virtual void PauseTimer() = 0;
    virtual void HideTimer() = 0;
    virtual void ActivateHintButton() = 0;
    virtual void HideHint() = 0;
    // The message line takes the colour of the player on turn.
    virtual void ChangeColor(FrameColor frameColor) = 0;
};

// The hint stock and the save of the player record, which holds it.
class IGameRoomWallet {
  public:
    virtual ~IGameRoomWallet() = default;
    // False, and nothing spent, when no hint is left.
    virtual bool ConsumeHints(int amount) = 0;
    virtual void AddHints(int amount) = 0;
    virtual void SavePreferences() = 0;
};

}  // namespace velmora
