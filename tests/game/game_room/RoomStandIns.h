/*
 * Wires a real engine and sentence board to a bottom panel, wheel and wallet that live in memory.
 * What the engine asks for ends up as appended records, counters or stored handlers, and a test
 * drives the other direction by calling those handlers, landing the wheel or letting a bot's
 * planned step fire. Players are added after the room is built and before its first frame, on
 * which the engine starts the first turn. The engine is handed the addresses of the room's own
 * members, so a room has to stay where it was built.
 */
#pragma once

// Recording stand-ins for the parts the turn engine drives, and a room built on the
// real sentence board. Shared by the engine's tests and its benchmark.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/scene/Timer.h"
#include "game/board/SentencePanelController.h"
#include "game/game_room/GameRoomAvatar.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomInterfaces.h"
#include "game/localization/LanguageController.h"
#include "game/wheel/UIWheel.h"
#include "game/wheel/WheelManager.h"

namespace velmora::test {

// Remembers what the engine asked for and keeps the handlers it handed over, so a
// test can press keys and let the timer run out.
class RecordingBottomPanel final : public IGameRoomBottomPanel {
  public:
    enum class Panel { None, InputButtons, Vowels, Consonants, Solving, WaitForMove, WaitToStart };
    // The fields follow the argument order of ShowInputButtons, because each record is filled by
    // position. All four are bool, so a changed order would swap flags without a compile error.
    struct Buttons {
        bool isVowelActive, isSpinActive, vowelsExists, consonantsExists;
    };

    // The panel asked for last. Messages, the timer and the hint leave it alone, while HideAll and
    // a notification set it back to None.
    Panel active = Panel::None;
    std::vector<Buttons> inputButtons;  // every ShowInputButtons
    // Hiding a message adds a default MessageData, so the last entry is what stands on the message
    // line now.
    std::vector<MessageData> messages;
    std::vector<std::string> vowelNotes;  // every SetInputNotes
    std::vector<std::string> spinNotes;
    // Shares ownership of the cards, so a record can still be read after the engine has moved on.
    std::vector<std::shared_ptr<const ActionNotifications::IActionData>> notifications;
    std::vector<std::string> disabledLetters;
    int hideAllCount = 0;
    bool hintActive = false;
    int hintActivations = 0;
    std::optional<FrameColor> color;

    // Both letter keyboards store their handler here. HideAll does not clear it, so a key pressed
    // late still reaches the handler of the keyboard shown last.
    LetterHandler onLetter;
    Action onVowelsCanceled, onSolveAccept, onSolveClose, onStartGame, onTimesOut;
    // Stays -1 until a start panel is shown, which keeps "not asked" apart from the first seat's
    // turn id 0.
    int waitToStartTurn = -1;
    float timerSeconds = 0;
    TimerSize timerSize = TimerSize::Small;
    bool timerShown = false, timerCounting = false;

    // Stored handlers, the timer flags and the message history survive this call.
    void HideAll() override {
        active = Panel::None;
        hintActive = false;
        ++hideAllCount;
    }
    void SetInputNotes(std::string vowelNote, std::string spinNote) override {
        vowelNotes.push_back(std::move(vowelNote));
        spinNotes.push_back(std::move(spinNote));
    }
    void ShowInputButtons(bool v, bool s, bool ve, bool ce) override {
        active = Panel::InputButtons;
        inputButtons.push_back({v, s, ve, ce});
    }
    // The vowel, consonant and solving keyboards switch the hint on themselves, so hintActivations
    // grows with each keyboard shown as well as with the engine's own calls.
    void ShowVowelsKeyboard(LetterHandler onSelected, Action onCanceled) override {
        active = Panel::Vowels;
        onLetter = std::move(onSelected);
        onVowelsCanceled = std::move(onCanceled);
        ActivateHintButton();
    }
    void ShowConsonantsKeyboard(LetterHandler onSelected) override {
        active = Panel::Consonants;
        onLetter = std::move(onSelected);
        ActivateHintButton();
    }
    void ShowSolvingKeyboard(Action onAccept, Action onClose) override {
        active = Panel::Solving;
        onSolveAccept = std::move(onAccept);
        onSolveClose = std::move(onClose);
        ActivateHintButton();
    }
    void DisableLetter(const std::string& letter) override { disabledLetters.push_back(letter); }
    void ShowMessage(const MessageData& message) override { messages.push_back(message); }
    void HideMessage() override { messages.push_back({}); }
    void ShowNotification(std::shared_ptr<const ActionNotifications::IActionData> data) override {
        active = Panel::None;
        notifications.push_back(std::move(data));
    }
    void ShowWaitForMovePanel() override { active = Panel::WaitForMove; }
    void ShowWaitToStartPanel(int turnID, Action onStart) override {
        active = Panel::WaitToStart;
        waitToStartTurn = turnID;
        onStartGame = std::move(onStart);
    }
    // Nothing counts down here. The time runs out when a test calls TimeOut, whatever the number
    // of seconds.
    void SetupTime(float seconds, TimerSize size, Action onOut) override {
        timerSeconds = seconds;
        timerSize = size;
        onTimesOut = std::move(onOut);
    }
    void ShowTimer() override { timerShown = true; }
    void StartTimer() override { timerCounting = true; }
    void PauseTimer() override { timerCounting = false; }
    void HideTimer() override { timerShown = false; }
    void ActivateHintButton() override {
        hintActive = true;
        ++hintActivations;
    }
    void HideHint() override { hintActive = false; }
    void ChangeColor(FrameColor frameColor) override { color = frameColor; }

    // The keys a human presses on the panel that is up.
    void Press(const std::string& letter) {
        auto handler = onLetter;  // a handler may replace itself
        // The handler is empty before the first keyboard was shown, and the key is then dropped.
        if (handler)
            handler(letter);
    }
    // Stops the count before the handler runs, so a timer started again for the next turn stays
    // on. The handler is copied because that next turn may replace onTimesOut during the call.
    void TimeOut() {
        timerCounting = false;
        auto handler = onTimesOut;
        if (handler)
            handler();
    }
    // This and LastButtons need an earlier record, since back() on an empty vector is undefined.
    const MessageData& LastMessage() const { return messages.back(); }
    const Buttons& LastButtons() const { return inputButtons.back(); }
};

// A wheel that lands where the test says.
class ScriptedWheel final : public IGameRoomWheel {
  public:
    std::vector<WheelPiece> pieces;
    bool shown = false;
    int showCount = 0, hideCount = 0;
    // Empty until the engine initializes the wheel, so "never called" differs from any pair of
    // values.
    std::optional<std::pair<GameType, LevelType>> initializedWith;

    void InitializeWheel(GameType g, LevelType l) override { initializedWith = {g, l}; }
    // Leaves hideCount alone, so that count covers calls of Hide and nothing else.
    void HideOnStart() override { shown = false; }
    void Show() override {
        shown = true;
        ++showCount;
    }
    void Hide() override {
        shown = false;
        ++hideCount;
    }
    Subscription SubscribePieceSelected(PieceHandler handler) override {
        return selected_.Subscribe(std::move(handler));
    }
    const std::vector<WheelPiece>& WheelPieces() const override { return pieces; }
    // Shows whether the engine has let go of its subscription after a landing or a time-out.
    std::size_t Listeners() const { return selected_.HandlerCount(); }

    // Works on a hidden wheel too. Without a subscriber the piece goes nowhere, which lets a test
    // send a field that comes too late.
    void Land(const WheelPiece& piece) { selected_.Invoke(piece); }

  private:
    Event<const WheelPiece&> selected_;
};

// Hints are a plain balance, and spending is all or nothing: with 2 hints, a request for 3 returns
// false and leaves 2. Saves are counted, so a test can check that a refused request saved nothing.
class CountingWallet final : public IGameRoomWallet {
  public:
    int hints = 0;
    int saves = 0;
    bool ConsumeHints(int amount) override {
        if (hints < amount)
            return false;
        hints -= amount;
        return true;
    }
    void AddHints(int amount) override { hints += amount; }
    void SavePreferences() override { ++saves; }
};

// A computer opponent that plays a fixed list of steps. Its first step comes a frame
// after its turn begins, as a real opponent's does; later steps come when the engine
// hands on.
class ScriptedBot : public InGamePlayerLocal, public IPlayerAI {
  public:
    // The result has to suit the state: a std::string for a letter, a WheelPiece for a spin, a
    // bool for buying or solving.
    struct Step {
        AI_bot_state state;
        ActionResult result;
    };

    ScriptedBot() { SetIsBot(true); }

    std::deque<Step> steps;
    int enabled = 0, disabled = 0, endTurns = 0, moves = 0;
    bool haveNextMove = true;

    // Replaces what is left of an earlier plan.
    void Plan(std::vector<Step> list) { steps.assign(list.begin(), list.end()); }

    bool HaveNextMove() const override { return haveNextMove; }
    void SetMoveID(int) override {}
    // State and result are set before the report, because the engine works from what the player
    // holds. The step also leaves the list first, so a further AIMove caused by the report finds
    // the next one in front. A bot with no plan passes.
    void AIMove() override {
        ++moves;
        if (steps.empty()) {
            SetState(AI_bot_state::pass);
            SetAction_result({});
        } else {
            SetState(steps.front().state);
            SetAction_result(steps.front().result);
            steps.pop_front();
        }
        SendStatusAndResultToGameController();
    }
    // A delay of 0 still waits for the timer's next update, so the move never runs inside the
    // engine's call that began the turn. Without a seat there is no host for the timer and none is
    // started.
    void EnableAI() override {
        ++enabled;
        if (auto* seat = GetGameRoomAvatar())
            move_.Start(*seat, 0, [this] { AIMove(); });
    }
    void DisableAI() override { ++disabled; }
    void ResetState() override {
        SetAction_result({});
        SetState(AI_bot_state::unknown_minus_1);
        SetBoughtVowel(false);
    }
    // Leaves a different state from ResetState, so a test can tell an ended turn from a fresh one.
    // Cancelling the timer keeps a waiting first move from firing after the turn.
    void EndTurn() override {
        ++endTurns;
        SetState(AI_bot_state::unknown_minus_2);
        move_.Cancel();
    }

  private:
    Timer move_;
};

inline const std::vector<std::string>& EnglishVowels() {
    static const std::vector<std::string> v{"A", "E", "I", "O", "U"};
    return v;
}
// Y counts as a consonant here, so a word such as RHYTHM has no vowel to buy.
inline const std::vector<std::string>& EnglishConsonants() {
    static const std::vector<std::string> c{"B", "C", "D", "F", "G", "H", "J", "K", "L", "M", "N",
                                            "P", "Q", "R", "S", "T", "V", "W", "X", "Y", "Z"};
    return c;
}

// An English run with the texts the room shows.
inline std::unique_ptr<LanguageController> StartEnglish() {
    // Tests look texts up through a shared instance, so the state of an earlier run is reset
    // before the new controller is made. The caller keeps the returned controller for as long as
    // texts are needed.
    LanguageController::ResetForTests();
    auto controller = std::make_unique<LanguageController>(
        "en",
        StringTable::FromTexts({{"en",
                                 "gameroom_your_move_panel = Your move!\n"
                                 "gameroom_solve_panel = Solve it\n"
                                 "gameroom_buy_vowel = Buy a vowel\n"
                                 "gameroom_choose_letter = Pick a consonant\n"
                                 "prize_panel_hint = HINT\n"
                                 "gameroom_spin_once = One spin a turn\n"
                                 "singleplayer_you = You\n"
                                 "currency_suffix = $\n"}}),
        IniFile{});
    controller->Start();
    return controller;
}

// The authored field of a type.
inline WheelPiece Piece(WheelPieceType type) {
    for (const auto& p : AuthoredWheelPieces())
        if (p.Type() == type)
            return p;
    // A type that no authored piece has gives a default piece instead of a failure.
    return {};
}

// A game room on the real board: "GameRoom" with "Players" and "SentencePanel".
struct Room {
    RecordingBottomPanel panel;
    ScriptedWheel wheel;
    CountingWallet wallet;
    // The scene owns the board, the engine and the node. These pointers are no longer valid once
    // the room's node is destroyed.
    SentencePanelController* board = nullptr;
    GameRoomController* engine = nullptr;
    Node* node = nullptr;

    Room(Node& sceneRoot, GameType type, std::string sentence, std::string hint = "FOOD") {
        node = sceneRoot.AddChild("GameRoom");
        node->AddChild("Players");
        board = SentencePanelController::Build(*node);
        board->SetAlphabet(EnglishVowels(), EnglishConsonants());
        wheel.pieces = AuthoredWheelPieces();
        // The engine does not start yet; it waits for the first frame, which leaves time to add
        // players, swap parts or set callbacks.
        engine = node->AddComponent<GameRoomController>();
        GameInfo info;
        info.sentence = std::move(sentence);
        info.hint = std::move(hint);
        info.gameType = type;
        engine->SetGameInfo(std::move(info));
        engine->SetWheel(&wheel);
        engine->SetBottomPanel(&panel);
        engine->SetWallet(&wallet);
    }

    // The scene's real wheel overlay instead of the scripted one; the room takes it
    // on its first frame.
    void UseRealWheel() {
        UIWheel::RegisterTemplates();
        engine->SetWheel(nullptr);
    }

    InGamePlayerLocal* Human(std::string name = "YOU", int money = 0) {
        // The colour is the number of players so far: 0 for the first seat, 1 for the second. The
        // count has to stay within the values of FrameColor.
        auto color = static_cast<FrameColor>(engine->InGamePlayers().size());
        return engine->GeneratePlayer<InGamePlayerLocal>(color, std::move(name), "Avatars/you",
                                                         money);
    }
    ScriptedBot* Bot(std::string name = "BOT", int money = 0) {
        auto color = static_cast<FrameColor>(engine->InGamePlayers().size());
        return engine->GeneratePlayer<ScriptedBot>(color, std::move(name), "Avatars/" + name,
                                                   money);
    }
    InGamePlayerLocal* Current() const { return engine->CurrentPlayer(); }
};

}  // namespace velmora::test
