/*
 * Carries out the steps of a level turn by turn. SetNextTurn opens a turn: it resets the
 * allowances, then wakes an opponent or sets up the human's controls. An input handler or an
 * opponent stores a state and a result in the player, and ProcessPlayerMove switches on that state
 * to ask for more input, request the opponent's next step or apply the result to board and money.
 * Applied results usually start a timed wait, and its end resumes the turn or opens the next one.
 * Running waits are counted so that a time-out arriving during one is held until it ends, and
 * levelOver_ closes the room to further turns and input.
 */
#include "game/game_room/GameRoomController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "game/game_room/GameRoomAvatar.h"
#include "game/game_room/RoomTexts.h"
#include "game/game_room/RoomWheel.h"
#include "game/game_room/SentencePanelBoard.h"
#include "game/localization/LanguageController.h"
#include "game/rules/TurnRules.h"

namespace velmora {
namespace {

using namespace ActionNotifications;

// Stand-ins for parts a room was built without, so a missing part shows nothing
// instead of crashing the turn.
class NoBottomPanel final : public IGameRoomBottomPanel {
  public:
    void HideAll() override {}
    void ShowInputButtons(bool, bool, bool, bool) override {}
    void ShowVowelsKeyboard(LetterHandler, Action) override {}
    void ShowConsonantsKeyboard(LetterHandler) override {}
    void ShowSolvingKeyboard(Action, Action) override {}
    void DisableLetter(const std::string&) override {}
    void ShowMessage(const MessageData&) override {}
    void HideMessage() override {}
    void ShowNotification(std::shared_ptr<const IActionData>) override {}
    void ShowWaitForMovePanel() override {}
    void ShowWaitToStartPanel(int, Action) override {}
    void SetupTime(float, velmora::TimerSize, Action) override {}
    void ShowTimer() override {}
    void StartTimer() override {}
    void PauseTimer() override {}
    void HideTimer() override {}
    void ActivateHintButton() override {}
    void HideHint() override {}
    void ChangeColor(FrameColor) override {}
};

// Used by Start() alone; the later wheel code tests wheel_ for null itself.
class NoWheel final : public IGameRoomWheel {
  public:
    void InitializeWheel(GameType, LevelType) override {}
    void HideOnStart() override {}
    void Show() override {}
    void Hide() override {}
    Subscription SubscribePieceSelected(PieceHandler) override { return {}; }
    const std::vector<WheelPiece>& WheelPieces() const override { return pieces_; }

  private:
    // Stays empty. It is a member because WheelPieces() returns a reference, which must outlive
    // the call.
    std::vector<WheelPiece> pieces_;
};

NoBottomPanel gNoBottomPanel;
NoWheel gNoWheel;
NullGameRoomBoard gNoBoard;

const std::string& GetString(std::string_view key) {
    return LanguageController::Instance().GetString(key);
}

}  // namespace

// Looked up again on each call, because the weak reference can become empty while the room lives
// on. A reference taken from here should not be kept across a wait.
IGameRoomBottomPanel& GameRoomController::Panel() const {
    IGameRoomBottomPanel* panel = bottomPanel_.Get();
    return panel ? *panel : gNoBottomPanel;
}

IGameRoomBoard& GameRoomController::BoardOps() const {
    return board_ ? *board_ : gNoBoard;
}

// ---------------------------------------------------------------------------------
// Set-up

void GameRoomController::Awake() {
    // A holder that is already set is kept. If both searches fail it stays null, and SeatPlayer()
    // puts the seats under the room's own node.
    if (!playersAvatarsHolder) {
        Node* holder = node()->Find("Players");
        playersAvatarsHolder = holder ? holder : node()->FindDeep("Players");
    }
    // A board set before this point wins over the scene's panel. Otherwise ownBoard_ owns the
    // adapter and board_ merely points at it; with no panel either, board_ stays null and
    // BoardOps() answers with the silent board.
    if (!board_) {
        Node* panel = node()->Find("SentencePanel");
        if (!panel)
            panel = node()->FindDeep("SentencePanel");
        if (auto* real = panel ? panel->GetComponent<SentencePanelController>() : nullptr) {
            ownBoard_ = std::make_unique<SentencePanelBoard>(real);
            board_ = ownBoard_.get();
        }
    }
    audio_ = node()->GetComponent<AudioSource>();
    if (!audio_)
        audio_ = node()->AddComponent<AudioSource>();
}

// A board passed in is borrowed and must outlive its use here. The adapter made in Awake() is
// released unless it is the very board being set, so handing back the pointer from Board() does no
// harm. board_ is changed first and so never points at a deleted adapter.
void GameRoomController::SetBoard(IGameRoomBoard* board) {
    board_ = board;
    if (ownBoard_.get() != board)
        ownBoard_.reset();
}

void GameRoomController::SetBottomPanel(IGameRoomBottomPanel* panel) {
    bottomPanel_.Reset(panel);
    // The five handlers are matched by position: vowel, spin, solve, pass, hint.
    if (panel)
        panel->SetInput({Bind(this, &GameRoomController::OnClickVowelButton),
                         Bind(this, &GameRoomController::OnClickSpinButton),
                         Bind(this, &GameRoomController::OnClickSolveButton),
                         Bind(this, &GameRoomController::OnClickPassButton),
                         Bind(this, &GameRoomController::RequestHintUse)});
}

// Same ownership rule as SetBoard(): an outside wheel is borrowed, and the RoomWheel made by
// Start() is released unless it is the one being set.
void GameRoomController::SetWheel(IGameRoomWheel* wheel) {
    wheel_ = wheel;
    if (ownWheel_.get() != wheel)
        ownWheel_.reset();
}

// The order matters: wheel and board are prepared first, then the players are seated, and the
// first turn comes last because SetNextTurn() gives up with an error when nobody is seated.
void GameRoomController::Start() {
    if (!wheel_) {
        if (auto* overlay = UIWheel::GetWheel()) {
            ownWheel_ = std::make_unique<RoomWheel>(overlay);
            wheel_ = ownWheel_.get();
        }
    }
    IGameRoomWheel& wheel = wheel_ ? *wheel_ : gNoWheel;
    wheel.InitializeWheel(gameInfo.gameType, gameInfo.levelType);
    wheel.HideOnStart();
    BoardOps().SetSentence(gameInfo.sentence, gameInfo.hint);
    if (createPlayers)
        createPlayers();
    for (auto& p : inGamePlayers)
        p->ZoomOut(true);
    // Has to run between seating and the first turn, since SetTurn() is ignored once turnsChanged
    // has left 0. If it sets seat 0 in a room of two, the first turn goes to seat 1.
    if (gameInfo.gameType == GameType::MULTIPLAYER_FACEBOOK && setupGameState)
        setupGameState();
    SetNextTurn();
}

void GameRoomController::OnDisable() {
    // The waits are routines of this component and have just been dropped.
    waits_ = 0;
    // A count left over from a dropped wait would keep isAnimating true, and OnTimesOut() would go
    // on postponing its pass to a wait that can no longer end.
    isAnimating = false;
}

// The wheel may belong to someone else and outlive the room, so the link to the handler is cut
// here.
void GameRoomController::OnDestroy() {
    wheelSubscription_.Reset();
}

// Takes over the player. It enters the list last, and its index there becomes the seat number that
// turn refers to.
void GameRoomController::SeatPlayer(std::unique_ptr<InGamePlayerLocal> player, FrameColor color,
                                    std::string name, std::string avatar, int money) {
    player->SetGameInfo(gameInfo);
    player->SetGameRoomController(this);
    Node* holder = playersAvatarsHolder.Get();
    if (!holder)
        holder = node();
    GameRoomAvatar* seat = nullptr;
    // Three cases end in Build() below: no template registered, Create() returning null, and a
    // created node without the GameRoomAvatar component.
    if (Templates::Has(GameRoomAvatar::kTemplateName)) {
        if (Node* made = Templates::Create(GameRoomAvatar::kTemplateName, *holder))
            seat = made->GetComponent<GameRoomAvatar>();
    }
    if (!seat)
        seat = GameRoomAvatar::Build(*holder);
    seat->SetFrameColor(color);
    seat->SetAvatar(avatar);
    player->SetGameRoomAvatar(seat);
    player->SetPlayerName(std::move(name));
    player->SetMoney(money);
    inGamePlayers.push_back(std::move(player));
}

// The returned pointer stays good while more players are added, because a growing vector moves the
// unique_ptrs and not the players they own.
InGamePlayerLocal* GameRoomController::AddPlayer(std::unique_ptr<InGamePlayerLocal> player) {
    player->SetGameInfo(gameInfo);
    player->SetGameRoomController(this);
    inGamePlayers.push_back(std::move(player));
    return inGamePlayers.back().get();
}

// ---------------------------------------------------------------------------------
// Derived values

InGamePlayerLocal* GameRoomController::CurrentPlayer() const {
    // turn is -1 before the first turn and SetTurn() accepts any number, so the range is checked
    // while the value is still signed; a cast -1 would become a huge index.
    if (turn < 0 || turn >= static_cast<int>(inGamePlayers.size()))
        return nullptr;
    return inGamePlayers[static_cast<size_t>(turn)].get();
}

// Asks board_ and not BoardOps(), so a room without a board counts as having no vowels left.
bool GameRoomController::VowelExists() const {
    return board_ && !board_->NotGuessedVowels().empty();
}

bool GameRoomController::ConsonantExists() const {
    return board_ && !board_->NotGuessedConsonants().empty();
}

bool GameRoomController::CanBuyVowel() const {
    auto* p = CurrentPlayer();
    return p && rules::CanBuyVowel(active_buy_vowel_button, p->Money(), VowelExists());
}

bool GameRoomController::CanSpinWheel() const {
    return rules::CanSpinWheel(show_spin_button, ConsonantExists());
}

int GameRoomController::MoneyAfterLosingField(const WheelPiece& piece, int money) {
    return rules::MoneyAfterLosingField(piece.cashType, piece.Value(), money);
}

// ---------------------------------------------------------------------------------
// Turns

void GameRoomController::SetNextTurn() {
    // DelayedNextTurnRoutine() comes here without looking at the level itself. This stops a wait
    // that outlasts it, for example when a hint solves the board while the wait is running.
    if (levelOver_)
        return;
    if (inGamePlayers.empty()) {
        Log::Error("Set Next Turn: the room has no players");
        return;
    }
    IGameRoomBottomPanel& panel = Panel();
    Log::Info("Set Next Turn");
    // A time-out noted during the previous turn is used up here. Left set, it would make the first
    // wait of the new turn end in a pass.
    isTimesOut = false;
    // Is 1 during the first turn, and from here on SetTurn() has no effect.
    ++turnsChanged;
    // A field that arrives now belongs to nobody's turn.
    wheelSubscription_.Reset();

    // The mark is taken from all seats before one gets it below, so two players are not on turn
    // together.
    for (auto& p : inGamePlayers) {
        p->SetIsYourTurn(false);
        p->ZoomOut(false);
    }
    // Must stay above the change of turn: CurrentPlayer() still gives the seat that has just
    // played, or null when the room starts from -1.
    if (auto* previous = CurrentPlayer(); previous && previous->IsBot())
        if (auto* ai = dynamic_cast<IPlayerAI*>(previous))
            ai->DisableAI();

    turn = rules::NextTurn(turn, static_cast<int>(inGamePlayers.size()));
    Log::Info("NEXT PLAYER_" + std::to_string(turn) + " >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");

    InGamePlayerLocal& player = *inGamePlayers[static_cast<size_t>(turn)];
    player.SetIsYourTurn(true);
    player.ZoomIn(false);
    panel.ChangeColor(player.FrameType());
    // Both allowances come back with each turn. VowelChosen() uses up the first, and
    // WheelFieldWon() the second outside story mode.
    active_buy_vowel_button = true;
    show_spin_button = true;
    player.ResetState();

    if (player.IsBot()) {
        updatingRoomDataEnabled = true;
        if (auto* ai = dynamic_cast<IPlayerAI*>(&player))
            ai->EnableAI();
        else
            Log::Warning("Set Next Turn: a non-human player without a mind of its own");
        panel.HideAll();
        ShowMessage(player.PlayerName());
        if (IsOnline()) {
            if (updateGameRoom)
                updateGameRoom();
            panel.ShowWaitForMovePanel();
        }
        panel.PauseTimer();
        panel.HideTimer();
        // Everything below is for a human. Letters waiting in keyboardLetters are therefore kept
        // through an opponent's turn.
        return;
    }

    for (const auto& letter : keyboardLetters)
        panel.DisableLetter(letter);
    keyboardLetters.clear();
    // The level's very first turn starts silently.
    if (turnsChanged > 1 && audio_ && !playerTurnAudio.empty())
        audio_->PlayOneShot(playerTurnAudio);
    updatingRoomDataEnabled = false;

    // Online the buttons and the clock start at once with the room's remaining time, or 0 when no
    // roomTimeLeft is set. In hot seat both wait until the panel calls HotSeatTurnStart(). The
    // remaining modes start no clock here.
    if (IsOnline()) {
        ShowInputButtonWithCurrentState();
        const float seconds = roomTimeLeft ? roomTimeLeft() : 0.f;
        panel.SetupTime(seconds,
                        TimerSize() ? velmora::TimerSize::Large : velmora::TimerSize::Small,
                        Bind(this, &GameRoomController::OnTimesOut));
        panel.ShowTimer();
        panel.StartTimer();
    } else if (gameInfo.gameType == GameType::HOT_SEAT) {
        panel.ShowWaitToStartPanel(turn, Bind(this, &GameRoomController::HotSeatTurnStart));
        panel.PauseTimer();
        panel.HideTimer();
    } else {
        panel.ActivateHintButton();
        ShowInputButtonWithCurrentState();
    }
    ShowDefaultMessage();
}

void GameRoomController::ProcessPlayerMove() {
    if (levelOver_)
        return;
    if (moveProcessPreprocessor)
        moveProcessPreprocessor();
    InGamePlayerLocal* current = CurrentPlayer();
    if (!current)
        return;
    InGamePlayerLocal& player = *current;
    // Listeners see the state and result just reported, before the switch below has applied the
    // step to money, board or turn.
    onPlayerMove.Invoke(player);
    IGameRoomBottomPanel& panel = Panel();
    const bool human = !player.IsBot();
    // A copy: handing on lets the player overwrite its result while this one is used.
    const ActionResult result = player.Action_result();

    // The pointer leads into the local copy of the result, so the letter stays valid through
    // VowelChosen() or ConsonantChosen() even if the player's own result is replaced meanwhile. A
    // result of another type gives null and a warning, and the turn stays where it is.
    auto text = [&](const char* what) -> const std::string* {
        if (auto* s = std::get_if<std::string>(&result))
            return s;
        Log::Warning(std::string("Process Player Move: ") + what + " without a letter; ignored");
        return nullptr;
    };

    // States that announce a wish open a panel or the wheel for a human, while an opponent is
    // simply asked for its next step. States that carry a letter, field or verdict check its type
    // before applying it.
    switch (player.State()) {
        case AI_bot_state::unknown_minus_5:
        case AI_bot_state::unknown_minus_1:
            CallAIMove();
            break;
        case AI_bot_state::want_to_buy_vowel:
            if (!human) {
                CallAIMove();
                break;
            }
            panel.ShowVowelsKeyboard(Bind(this, &GameRoomController::OnVowelSelected),
                                     Bind(this, &GameRoomController::OnVowelsSelectionCanceled));
            ShowMessage(GetString("gameroom_buy_vowel"));
            break;
        case AI_bot_state::choose_vowel:
            if (auto* vowel = text("a vowel"))
                VowelChosen(player, *vowel);
            break;
        case AI_bot_state::want_to_guess_sentence:
            if (!human) {
                CallAIMove();
                break;
            }
            // Keeps a repeated solve step from opening the keyboard again. The flag is cleared
            // when the solution is submitted or cancelled, and on a time-out.
            if (!isSolvingKeyboardShow) {
                isSolvingKeyboardShow = true;
                panel.ShowSolvingKeyboard(
                    Bind(this, &GameRoomController::OnSentenceSolvedPressed),
                    Bind(this, &GameRoomController::OnSentenceSolvingCanceled));
            }
            ShowMessage(GetString("gameroom_solve_panel"));
            break;
        // Used for every submitted solution, right or wrong; the bool in the result carries the
        // verdict.
        case AI_bot_state::correct_guess_sentence:
            if (auto* right = std::get_if<bool>(&result))
                SolutionSubmitted(player, *right);
            else
                Log::Warning("Process Player Move: a solution without a verdict; ignored");
            break;
        case AI_bot_state::spin_wheel:
            if (auto* piece = std::get_if<WheelPiece>(&result))
                WheelFieldWon(player, *piece);
            else
                Log::Warning("Process Player Move: a spin without a field; ignored");
            break;
        case AI_bot_state::choose_letter:
            if (auto* consonant = text("a consonant"))
                ConsonantChosen(player, *consonant);
            break;
        // A human's pass takes effect at once. An opponent's is announced first, and the turn
        // moves on after NOTIFICATION_DELAY.
        case AI_bot_state::pass:
            if (human) {
                SetNextTurn();
            } else {
                Notify(std::make_shared<PassData>(player.Avatar()));
                DelayedNextTurn(NOTIFICATION_DELAY);
            }
            break;
        case AI_bot_state::want_to_spin_wheel:
            if (!human) {
                CallAIMove();
                break;
            }
            if (wheel_) {
                wheel_->Show();
                // Any earlier subscription is dropped first, so that a repeated spin step does not
                // leave two handlers for one landing.
                wheelSubscription_.Reset();
                wheelSubscription_ = wheel_->SubscribePieceSelected(
                    Bind(this, &GameRoomController::OnWheelPieceSelected));
            }
            panel.HideAll();
            break;
        case AI_bot_state::cancel_buy_vowel:
        case AI_bot_state::cancel_solve:
        case AI_bot_state::hide_consonants:
            if (!human) {
                CallAIMove();
                break;
            }
            ShowInputButtonWithCurrentState();
            break;
        default:
            // -2 (turn over) and anything unknown: wait for the next step or the time-out.
            break;
    }
}

void GameRoomController::VowelChosen(InGamePlayerLocal& player, const std::string& vowel) {
    IGameRoomBottomPanel& panel = Panel();
    IGameRoomBoard& board = BoardOps();
    // Used up even if the vowel turns out to be missing. ConsonantChosen() can give it back in
    // story mode.
    active_buy_vowel_button = false;
    player.SetBoughtVowel(true);
    panel.HideAll();
    // Counted before the letter is uncovered; the notice, the message line and the choice between
    // going on and ending the turn all use this number.
    const int n = board.GetUncoverLettersAmount(vowel);
    if (player.IsBot()) {
        Notify(std::make_shared<PlayerLetterSelectedData>(player.Avatar(), vowel, n));
        ShowOpponentLetter(player, vowel, n, {});
    } else
        Notify(std::make_shared<LetterSelectedData>(vowel, n));
    panel.DisableLetter(vowel);
    // Paid whether or not the vowel is there.
    player.SetMoney(player.Money() - vowel_price);
    // At the price of 200, a player with 500 is down to 300 by now, also when n is 0 and the turn
    // ends here.
    if (n == 0) {
        EndTurnOf(player);
        return;
    }
    board.UncoverLetter(vowel, false);
    CheckIfEndOfGame(NOTIFICATION_DELAY, ContinuationFor(player));
}

void GameRoomController::SolutionSubmitted(InGamePlayerLocal& player, bool right) {
    IGameRoomBottomPanel& panel = Panel();
    IGameRoomBoard& board = BoardOps();
    panel.HideAll();
    // An opponent types nothing on the board, so its right solution is uncovered here. The board
    // then counts as solved when CheckIfEndOfGame() asks it.
    if (player.IsBot()) {
        Notify(std::make_shared<SolveData>(player.Avatar(), right));
        if (right)
            board.UncoverSentence();
    }
    if (right) {
        CheckIfEndOfGame(0, {});
        return;
    }
    if (player.IsBot()) {
        EndTurnOf(player);
    } else {
        // The wrong characters must be gone before the next seat plays. An opponent put none
        // there, so its branch only waits out the notice.
        board.DeleteAllSolvingCharacters();
        SetNextTurn();
    }
}

void GameRoomController::WheelFieldWon(InGamePlayerLocal& player, const WheelPiece& piece) {
    IGameRoomBottomPanel& panel = Panel();
    player.SetSpinnedWheel(true);
    if (!IsStoryMode())
        show_spin_button = false;  // one spin per turn
    // Kept for ConsonantChosen(), which pays by this field in a later step.
    wheel_prize = piece;
    // Every player's landing is named on the message line: an opponent's under its
    // name, a loss of our own player's by the field itself.
    if (player.IsBot())
        ShowMessage(player.PlayerName(), RoomTexts::FieldText(piece));
    else if (WheelHelper::IsLoosingPiece(piece))
        ShowMessage(RoomTexts::FieldText(piece));

    // A losing field changes the money straight away and asks for no letter. The opponent's notice
    // gets an empty letter and kLosingField in place of a count. Our own player waits 0.55
    // seconds, an opponent 2.6.
    if (WheelHelper::IsLoosingPiece(piece)) {
        player.SetMoney(MoneyAfterLosingField(piece, player.Money()));
        if (player.IsBot()) {
            Notify(std::make_shared<PlayerWheelPieceSelectedData>(
                player.Avatar(), piece, std::string{}, PlayerWheelPieceSelectedData::kLosingField));
            EndTurnOf(player);
        } else {
            DelayedNextTurn(DELAY_AFTER_INCORRECT_WHEEL_PICE);
        }
        return;
    }

    if (player.IsBot()) {
        // Its field stays readable before its letter replaces it.
        if (IsOnline())
            CallAIMove();
        else
            StartRoutine(ContinueGameAfterDelay(OPPONENT_FIELD_READ_TIME,
                                                Bind(this, &GameRoomController::CallAIMove)));
        return;
    }
    panel.ShowConsonantsKeyboard(Bind(this, &GameRoomController::OnConsonantSelected));
    std::string prize;
    // A hint field of 2 shows "+2" and the hint text; a money field of 500 shows "500", a space
    // and the money suffix.
    if (piece.Type() == WheelPieceType::Hint)
        prize = "+" + std::to_string(piece.Value()) + GetString("prize_panel_hint");
    else
        prize = std::to_string(piece.Value()) + " " + LanguageController::Instance().MoneySuffix();
    ShowMessage(GetString("gameroom_choose_letter"), std::move(prize));
}

void GameRoomController::ConsonantChosen(InGamePlayerLocal& player, const std::string& consonant) {
    IGameRoomBottomPanel& panel = Panel();
    IGameRoomBoard& board = BoardOps();
    const int n = board.GetUncoverLettersAmount(consonant);
    if (player.IsBot()) {
        Notify(std::make_shared<PlayerWheelPieceSelectedData>(player.Avatar(), wheel_prize,
                                                              consonant, n));
        ShowOpponentLetter(player, consonant, n, RoomTexts::Earned(wheel_prize, n));
    } else
        Notify(std::make_shared<LetterSelectedData>(consonant, n));
    panel.DisableLetter(consonant);

    // Unlike a vowel, a missing consonant costs nothing: the field's prize is just not paid, and
    // the turn passes after the delay.
    if (n <= 0) {
        if (player.IsBot())
            player.EndTurn();
        else
            panel.HideAll();
        DelayedNextTurn(NOTIFICATION_DELAY);
    } else {
        // Hints go to the room's wallet and are saved at once; the player's money is left alone.
        // Without a wallet the hints are dropped.
        if (wheel_prize.cashType == CashType::Hint) {
            if (IGameRoomWallet* wallet = wallet_.Get()) {
                wallet->AddHints(rules::HintsAfterConsonant(wheel_prize.cashType, n));
                wallet->SavePreferences();
            }
        } else {
            player.SetMoney(rules::MoneyAfterConsonant(wheel_prize.cashType, wheel_prize.Value(), n,
                                                       player.Money()));
        }
        board.UncoverLetter(consonant, false);
        panel.HideAll();
        // The buttons come back after the wait, so the vowel allowance restored below already
        // counts when they are drawn.
        CheckIfEndOfGame(NOTIFICATION_DELAY, ContinuationFor(player));
    }
    // Outside story mode a vowel can be bought once per turn at most.
    if (player.Money() >= vowel_price && IsStoryMode())
        active_buy_vowel_button = true;
}

// The seat does not change yet: CurrentPlayer() still returns this player until the delay has run
// out.
void GameRoomController::EndTurnOf(InGamePlayerLocal& player) {
    player.EndTurn();
    DelayedNextTurn(NOTIFICATION_DELAY);
}

// The player only decides which continuation is chosen. Both look up CurrentPlayer() again when
// they run, so no reference to the player is held during the wait.
std::function<void()> GameRoomController::ContinuationFor(const InGamePlayerLocal& player) {
    if (player.IsBot())
        return Bind(this, &GameRoomController::CallAIMove);
    return Bind(this, &GameRoomController::ShowInputButtonWithCurrentState);
}

void GameRoomController::CallAIMove() {
    InGamePlayerLocal* player = CurrentPlayer();
    // A cast from null gives null, so having nobody on turn is covered by the same test as a
    // human.
    auto* ai = dynamic_cast<IPlayerAI*>(player);
    if (!ai)
        return;  // a human takes the next step through the panel
    // The wait panel tells the user that the opponent's step is still to come; AIMove() is called
    // in either case.
    if (IsOnline() && !ai->HaveNextMove())
        Panel().ShowWaitForMovePanel();
    ai->AIMove();
}

// ---------------------------------------------------------------------------------
// Timed continuations

void GameRoomController::BeginWait() {
    // Waits can overlap, hence a count and not a flag. A hint used during the wait after a letter
    // takes it from 1 to 2, and isAnimating stays true until both have ended.
    ++waits_;
    isAnimating = true;
}

void GameRoomController::EndWait() {
    // The floor keeps an unmatched end from making the count negative, which would hide the next
    // wait from OnTimesOut().
    waits_ = std::max(waits_ - 1, 0);
    isAnimating = waits_ > 0;
}

void GameRoomController::CheckIfEndOfGame(float delay, std::function<void()> continuation) {
    // The board is checked now and not after the delay, so the last letter completes the level at
    // once and the continuation is dropped.
    if (BoardOps().CheckIfSolvingIsCorrect()) {
        OnLevelCompleted();
        return;
    }
    StartRoutine(ContinueGameAfterDelay(delay, std::move(continuation)));
}

Routine GameRoomController::ContinueGameAfterDelay(float delay,
                                                   std::function<void()> continuation) {
    BeginWait();
    co_await WaitSeconds{delay};
    // Closed before the continuation runs, because that may start a wait of its own.
    EndWait();
    // A hint or EndLevelNow() can finish the level while this routine sleeps.
    if (levelOver_)
        co_return;
    // The time-out replaces the continuation. If the clock runs out 1 second into a wait of 2.6,
    // the other 1.6 still pass, and then the player passes and does not get the buttons back.
    if (isTimesOut) {
        if (auto* player = CurrentPlayer()) {
            player->SetState(AI_bot_state::pass);
            ProcessPlayerMove();
        }
    } else if (continuation) {
        continuation();
    }
}

void GameRoomController::DelayedNextTurn(float delay) {
    StartRoutine(DelayedNextTurnRoutine(delay));
}

// Needs no check for a time-out: the turn ends anyway, and SetNextTurn() clears the mark.
Routine GameRoomController::DelayedNextTurnRoutine(float delay) {
    BeginWait();
    co_await WaitSeconds{delay};
    EndWait();
    SetNextTurn();
}

void GameRoomController::OnLevelCompleted() {
    if (levelOver_)
        return;
    // Set before anything else, so that calls into the room from the handler below find it closed,
    // and a second completion returns above without running the handler again.
    levelOver_ = true;
    Log::Info("Level completed");
    IGameRoomBottomPanel& panel = Panel();
    panel.HideAll();
    panel.PauseTimer();
    panel.HideTimer();
    panel.HideMessage();
    if (levelCompletedHandler)
        levelCompletedHandler();
}

// ---------------------------------------------------------------------------------
// Buttons, keyboards, wheel, timer

InGamePlayerLocal* GameRoomController::HumanOnTurn() const {
    // Input can still arrive after its turn or the level has ended. The handlers get null then and
    // leave the players as they are.
    if (levelOver_)
        return nullptr;
    InGamePlayerLocal* player = CurrentPlayer();
    return player && !player->IsBot() ? player : nullptr;
}

void GameRoomController::OnClickVowelButton() {
    // As in the other handlers, state and result are stored before ProcessPlayerMove(), which
    // reads both from the player.
    if (auto* player = HumanOnTurn()) {
        player->SetState(AI_bot_state::want_to_buy_vowel);
        ProcessPlayerMove();
    }
}

void GameRoomController::OnClickSpinButton() {
    if (auto* player = HumanOnTurn()) {
        player->SetState(AI_bot_state::want_to_spin_wheel);
        ProcessPlayerMove();
    }
}

void GameRoomController::OnClickSolveButton() {
    if (auto* player = HumanOnTurn()) {
        player->SetState(AI_bot_state::want_to_guess_sentence);
        ProcessPlayerMove();
    }
}

void GameRoomController::OnClickPassButton() {
    if (auto* player = HumanOnTurn()) {
        player->SetState(AI_bot_state::pass);
        ProcessPlayerMove();
        Panel().HideHint();
    }
}

void GameRoomController::OnWheelPieceSelected(const WheelPiece& piece) {
    // One spin step takes one field. A further one is ignored until the next spin step subscribes
    // again.
    wheelSubscription_.Reset();
    if (wheel_)
        wheel_->Hide();
    if (auto* player = HumanOnTurn()) {
        player->SetAction_result(piece);
        player->SetState(AI_bot_state::spin_wheel);
        ProcessPlayerMove();
    }
}

void GameRoomController::OnConsonantSelected(const std::string& letter) {
    if (auto* player = HumanOnTurn()) {
        player->SetState(AI_bot_state::choose_letter);
        player->SetAction_result(letter);
        ProcessPlayerMove();
        // The letter may have completed the level, and the hint button must not return to a panel
        // that has just been cleared.
        if (IsStoryMode() && !levelOver_)
            Panel().ActivateHintButton();
    }
}

void GameRoomController::OnVowelSelected(const std::string& letter) {
    if (auto* player = HumanOnTurn()) {
        player->SetState(AI_bot_state::choose_vowel);
        player->SetAction_result(letter);
        ProcessPlayerMove();
        if (IsStoryMode() && !levelOver_)
            Panel().ActivateHintButton();
    }
}

void GameRoomController::OnVowelsSelectionCanceled() {
    if (auto* player = HumanOnTurn()) {
        // Handled in the same branch as the two cancel states: the input buttons come back and
        // nothing is charged.
        player->SetState(AI_bot_state::hide_consonants);
        ProcessPlayerMove();
        if (IsStoryMode() && !levelOver_)
            Panel().ActivateHintButton();
    }
}

void GameRoomController::OnSentenceSolvedPressed() {
    isSolvingKeyboardShow = false;
    if (auto* player = HumanOnTurn()) {
        // The verdict is taken from the characters on the board at this moment and stored as a
        // bool, the type that correct_guess_sentence expects.
        player->SetAction_result(BoardOps().CheckIfSolvingIsCorrect());
        player->SetState(AI_bot_state::correct_guess_sentence);
        ProcessPlayerMove();
    }
}

void GameRoomController::OnSentenceSolvingCanceled() {
    isSolvingKeyboardShow = false;
    // Done before the step is reported, so the board is free of typed characters when the buttons
    // return.
    BoardOps().DeleteAllSolvingCharacters();
    if (auto* player = HumanOnTurn()) {
        player->SetState(AI_bot_state::cancel_solve);
        ProcessPlayerMove();
    }
}

void GameRoomController::OnTimesOut() {
    if (levelOver_)
        return;
    if (isAnimating) {
        // The waiting continuation turns this into a pass when it ends.
        isTimesOut = true;
        return;
    }
    if (auto* player = CurrentPlayer()) {
        player->SetState(AI_bot_state::pass);
        ProcessPlayerMove();
    }
    // Clears away what the player may have left open: a wheel still waiting for a landing and a
    // half-typed solution.
    wheelSubscription_.Reset();
    if (wheel_)
        wheel_->Hide();
    BoardOps().DeleteAllSolvingCharacters();
    // Left true, this would keep the solving keyboard from opening at the next solve step.
    isSolvingKeyboardShow = false;
}

void GameRoomController::HotSeatTurnStart() {
    // The clock is started here and not in SetNextTurn(), so the time spent passing the device on
    // does not count against the 45 seconds.
    if (!HumanOnTurn())
        return;
    IGameRoomBottomPanel& panel = Panel();
    ShowInputButtonWithCurrentState();
    panel.SetupTime(HOTSEAT_TURN_TIME, velmora::TimerSize::Small,
                    Bind(this, &GameRoomController::OnTimesOut));
    panel.ShowTimer();
    panel.StartTimer();
}

// ---------------------------------------------------------------------------------
// Hints and the board

void GameRoomController::RequestHintUse() {
    IGameRoomWallet* wallet = wallet_.Get();
    // ConsumeHints() stands last on purpose: the tests before it end the expression early, so no
    // hint is spent once the level is over. If it fails, nothing else happens.
    if (levelOver_ || !wallet || !wallet->ConsumeHints(1))
        return;
    wallet->SavePreferences();
    const std::string letter = BoardOps().UseHintOnSentencePanel();
    if (!letter.empty())
        Panel().DisableLetter(letter);
    // Called for its check of the board. If the hint did not solve it, the wait has no
    // continuation and the turn goes on as before.
    CheckIfEndOfGame(0, {});
}

// Shows the sentence without checking for the end, so the level is not completed by this call.
void GameRoomController::SentenePanelUncoverSentence() {
    BoardOps().UncoverSentence();
}

// ---------------------------------------------------------------------------------
// Panel helpers

void GameRoomController::ShowInputButtonWithCurrentState() {
    ShowDefaultMessage();
    const InGamePlayerLocal* player = CurrentPlayer();
    // A note is passed for a button that is off while letters of its kind remain. If the button is
    // on, or no such letters are left, the text is empty.
    Panel().SetInputNotes(
        VowelExists() && !CanBuyVowel()
            ? RoomTexts::VowelNote(active_buy_vowel_button, player ? player->Money() : 0,
                                   vowel_price)
            : std::string(),
        ConsonantExists() && !CanSpinWheel() ? RoomTexts::SpinNote() : std::string());
    // Four bools in a row, so a swapped pair would still compile: the first two say what may be
    // done now, the last two whether such letters remain.
    Panel().ShowInputButtons(CanBuyVowel(), CanSpinWheel(), VowelExists(), ConsonantExists());
}

void GameRoomController::ShowDefaultMessage() {
    ShowMessage(GetString("gameroom_your_move_panel"));
}

void GameRoomController::ShowOpponentLetter(const InGamePlayerLocal& player,
                                            const std::string& letter, int count,
                                            const std::string& earned) {
    // The two escaped bytes are the multiplication sign in UTF-8. The count is added as a separate
    // string, because a digit written straight after the escape would be read as part of it.
    std::string line = letter + " \xC3\x97" + std::to_string(std::max(count, 0));
    if (!earned.empty())
        line += "  " + earned;
    ShowMessage(player.PlayerName(), std::move(line));
}

void GameRoomController::ShowMessage(std::string title, std::string prize) {
    Panel().ShowMessage(MessageData{std::move(title), std::move(prize), 0.f});
}

void GameRoomController::Notify(std::shared_ptr<const IActionData> data) {
    Panel().ShowNotification(std::move(data));
}

}  // namespace velmora
