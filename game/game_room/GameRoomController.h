#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "engine/scene/WeakInterface.h"
#include "game/game_room/GameInfo.h"
#include "game/game_room/GameRoomInterfaces.h"
#include "game/game_room/InGamePlayerLocal.h"
#include "game/wheel/WheelPiece.h"

namespace velmora {

class GameRoomAvatar;

// Runs one level: whose turn it is, what every step of every player does to the
// board, the money and the turn, and what the bottom panel and the wheel show.
//
// Players report a step by setting their state and action result and calling
// ProcessPlayerMove(); the human's steps come from the handlers below, which the
// engine hands to the panel's keyboards and the wheel. The board, wheel, bottom panel
// and wallet are reached only through their interfaces, so the engine runs without a
// screen. Set them, and seat the players, before the first frame.
class GameRoomController : public Behaviour {
  public:
    static constexpr float NOTIFICATION_DELAY = 2.6f;
    static constexpr float DELAY_AFTER_INCORRECT_WHEEL_PICE = 0.55f;
    static constexpr float HOTSEAT_TURN_TIME = 45.f;
    static constexpr float AFTER_WIN_DELAY = 0.15f;
    static constexpr float AFTER_LOSE_DELAY = 2.2f;
    // How long a computer opponent's field stays on the message line before it names
    // its letter: its own steps come at once, faster than anyone reads. Offline rooms
    // only; online, the server paces the seats and the room clock runs.
    static constexpr float OPPONENT_FIELD_READ_TIME = 1.8f;

    // Online modes: sends the local player's step before it is applied.
    std::function<void()> moveProcessPreprocessor;

    // What the room is seated and synchronised with; set before the first frame.
    std::function<void()> createPlayers;   // seats the players of the mode
    std::function<void()> setupGameState;  // friends game: replays the room's moves
    std::function<void()> updateGameRoom;  // online: asks the server for the room
    std::function<float()> roomTimeLeft;   // online: the room's time left, seconds
    // Runs once the board is solved, after the bottom panel is cleared.
    std::function<void()> levelCompletedHandler;
    // Every step a player reports, as it is taken up (logs, recordings).
    Event<const InGamePlayerLocal&> onPlayerMove;

    // The level played; set before the first frame.
    void SetGameInfo(GameInfo info) { gameInfo = std::move(info); }
    const GameInfo& GetGameInfo() const { return gameInfo; }

    void SetBoard(IGameRoomBoard* board);
    // Without one, the room takes the scene's wheel overlay on its first frame.
    void SetWheel(IGameRoomWheel* wheel);
    // The panel also gets the room's input handlers, bound to this engine. A panel or
    // wallet that is a component reads as none once it is destroyed.
    void SetBottomPanel(IGameRoomBottomPanel* panel);
    void SetWallet(IGameRoomWallet* wallet) { wallet_.Reset(wallet); }
    IGameRoomBoard* Board() const { return board_; }
    IGameRoomWheel* Wheel() const { return wheel_; }
    IGameRoomBottomPanel* BottomPanel() const { return bottomPanel_.Get(); }

    // Seats a player: its seat view under the players' holder with the frame colour
    // and picture, then its name and money; appended in seat order.
    template <typename T = InGamePlayerLocal>
    T* GeneratePlayer(FrameColor color, std::string name, std::string avatar, int money) {
        auto player = std::make_unique<T>();
        T* raw = player.get();
        SeatPlayer(std::move(player), color, std::move(name), std::move(avatar), money);
        return raw;
    }
    // The same for a player made elsewhere (an opponent that needs the board).
    InGamePlayerLocal* GeneratePlayer(std::unique_ptr<InGamePlayerLocal> player, FrameColor color,
                                      std::string name, std::string avatar, int money) {
        InGamePlayerLocal* raw = player.get();
        SeatPlayer(std::move(player), color, std::move(name), std::move(avatar), money);
        return raw;
    }
    // A player without a seat view (tools).
    InGamePlayerLocal* AddPlayer(std::unique_ptr<InGamePlayerLocal> player);

    // Seat order.
    const std::vector<std::unique_ptr<InGamePlayerLocal>>& InGamePlayers() const {
        return inGamePlayers;
    }
    InGamePlayerLocal* CurrentPlayer() const;
    // The seat on turn; -1 before the first turn.
    int Turn() const { return turn; }
    // The seat whose turn was the last one played: the next turn start goes to the
    // seat after it (a friends game opened again where it stands). Before the first
    // turn only.
    void SetTurn(int seat) {
        if (turnsChanged == 0)
            turn = seat;
    }
    int TurnsChanged() const { return turnsChanged; }
    int VowelPrice() const { return vowel_price; }
    // The field of the last spin.
    const WheelPiece& WheelPrize() const { return wheel_prize; }
    // The turn's own allowances, before money and the board are counted in.
    bool VowelButtonActive() const { return active_buy_vowel_button; }
    bool SpinButtonShown() const { return show_spin_button; }
    // A timed continuation is running; the time-out waits for it.
    bool IsAnimating() const { return isAnimating; }
    bool IsTimesOut() const { return isTimesOut; }
    bool IsSolvingKeyboardShow() const { return isSolvingKeyboardShow; }
    // Online: an opponent is on turn and the room data is polled.
    bool UpdatingRoomDataEnabled() const { return updatingRoomDataEnabled; }
    // Letters used before the room was opened, greyed at the next human turn.
    void SetKeyboardLetters(std::vector<std::string> letters) {
        keyboardLetters = std::move(letters);
    }
    const std::vector<std::string>& KeyboardLetters() const { return keyboardLetters; }
    const AudioClip& PlayerTurnAudio() const { return playerTurnAudio; }

    bool VowelExists() const;
    bool ConsonantExists() const;
    bool CanBuyVowel() const;
    bool CanSpinWheel() const;
    // The timer shows its long form.
    bool TimerSize() const { return gameInfo.gameType == GameType::MULTIPLAYER_FACEBOOK; }
    // The board was solved; nothing moves any more.
    bool IsLevelOver() const { return levelOver_; }

    void ProcessPlayerMove();
    void SetNextTurn();
    // Ends the level where it stands (an online room that finished without us).
    void EndLevelNow() { OnLevelCompleted(); }

    // The input buttons.
    void OnClickVowelButton();
    void OnClickSpinButton();
    void OnClickSolveButton();
    void OnClickPassButton();
    // The hint button.
    void RequestHintUse();
    void SentenePanelUncoverSentence();

    // Handed to the wheel and the bottom panel.
    void OnWheelPieceSelected(const WheelPiece& piece);
    void OnConsonantSelected(const std::string& letter);
    void OnVowelSelected(const std::string& letter);
    void OnVowelsSelectionCanceled();
    void OnSentenceSolvedPressed();
    void OnSentenceSolvingCanceled();
    void OnTimesOut();
    void HotSeatTurnStart();

    // Money after a losing field: Bankrupt 0, MinusPercent the kept percentage
    // (rounded down, in single precision), MinusCash less the amount, never below 0.
    static int MoneyAfterLosingField(const WheelPiece& piece, int money);

  protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void SeatPlayer(std::unique_ptr<InGamePlayerLocal> player, FrameColor color, std::string name,
                    std::string avatar, int money);

    void CallAIMove();
    void EndTurnOf(InGamePlayerLocal& player);
    void CheckIfEndOfGame(float delay, std::function<void()> continuation);
    void DelayedNextTurn(float delay);
    Routine ContinueGameAfterDelay(float delay, std::function<void()> continuation);
    Routine DelayedNextTurnRoutine(float delay);
    void ShowInputButtonWithCurrentState();
    void OnLevelCompleted();
    // The step that follows a right letter: the buttons again, or the opponent's next step.
    std::function<void()> ContinuationFor(const InGamePlayerLocal& player);

    void VowelChosen(InGamePlayerLocal& player, const std::string& vowel);
    void SolutionSubmitted(InGamePlayerLocal& player, bool right);
    void WheelFieldWon(InGamePlayerLocal& player, const WheelPiece& piece);
    void ConsonantChosen(InGamePlayerLocal& player, const std::string& consonant);

    void ShowDefaultMessage();
    void ShowMessage(std::string title, std::string prize = {});
    // An opponent's letter on the message line: "N ×2  +500 $", "Z ×0".
    void ShowOpponentLetter(const InGamePlayerLocal& player, const std::string& letter, int count,
                            const std::string& earned);
    void Notify(std::shared_ptr<const ActionNotifications::IActionData> data);
    bool IsStoryMode() const { return gameInfo.gameType == GameType::SINGLEPLAYER; }
    bool IsOnline() const { return IsOnlineGame(gameInfo.gameType); }
    // The human on turn, for the input handlers; none otherwise.
    InGamePlayerLocal* HumanOnTurn() const;
    // The parts, or silent stand-ins when the room was built without one.
    IGameRoomBottomPanel& Panel() const;
    IGameRoomBoard& BoardOps() const;
    void BeginWait();
    void EndWait();

    GameInfo gameInfo;
    WeakRef<Node> playersAvatarsHolder;                             // "Players" below the room
    std::vector<std::unique_ptr<InGamePlayerLocal>> inGamePlayers;  // seat order
    int turn = -1;
    bool active_buy_vowel_button = true;
    bool show_spin_button = true;
    int vowel_price = 200;
    WheelPiece wheel_prize;
    bool updatingRoomDataEnabled = false;
    bool isAnimating = false;
    bool isTimesOut = false;
    int turnsChanged = 0;
    std::vector<std::string> keyboardLetters;  // to grey at the next human turn
    AudioClip playerTurnAudio{"Sounds/player_turn"};
    bool isSolvingKeyboardShow = false;

    IGameRoomBoard* board_ = nullptr;
    std::unique_ptr<IGameRoomBoard> ownBoard_;
    IGameRoomWheel* wheel_ = nullptr;
    std::unique_ptr<IGameRoomWheel> ownWheel_;
    WeakInterface<IGameRoomBottomPanel> bottomPanel_;
    WeakInterface<IGameRoomWallet> wallet_;
    AudioSource* audio_ = nullptr;
    Subscription wheelSubscription_;
    int waits_ = 0;
    bool levelOver_ = false;
};

}  // namespace velmora
