#pragma once
// People at one device in the game room, pressing the drawn buttons and keys through
// the harness: the tests that play whole games on the real turn engine (online,
// friends, hot seat) share them. Header-only because the harness library stays free of
// game code; only game test programs include it.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/NodePath.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/game_room/GameRoomController.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "game/room_panels/UI_WaitPanels.h"
#include "game/wheel/UIWheel.h"
#include "support/TestApp.h"

namespace velmora::test {

// The node path Tap takes for `node`, from below its root.
inline std::string PathOf(Node* node) {
    return NodePath(node);
}

// A keyboard that is on screen and done sliding in takes presses.
template <typename K>
bool SlidIn(K* keyboard) {
    return keyboard && keyboard->IsVisible() && !keyboard->IsSliding();
}

// The key of `letter` on `keyboard`, or null.
template <typename K>
Node* KeyNode(K* keyboard, const std::string& letter) {
    for (auto* key : keyboard->letterPanels)
        if (key->character == letter)
            return key->node();
    return nullptr;
}

class RoomPlayer {
  public:
    explicit RoomPlayer(TestApp& app) : app_(app) {}

    static GameRoomController* Engine() {
        return World::Current() ? World::Current()->FindComponent<GameRoomController>() : nullptr;
    }
    BottomPanel* Panel() {
        return app_.world().Find("GameRoom/BottomPanel")
                   ? app_.Get<BottomPanel>("GameRoom/BottomPanel")
                   : nullptr;
    }
    SentencePanelController* Board() {
        return app_.world().Find("GameRoom/SentencePanel")
                   ? app_.Get<SentencePanelController>("GameRoom/SentencePanel")
                   : nullptr;
    }
    // The level's summary panel once it is shown, else null.
    Node* Summary() {
        Node* panels = app_.TryFind("Panels");
        if (!panels || !Engine())
            return nullptr;
        for (auto& child : panels->children())
            if (child->name().starts_with("UI_Summary"))
                return child.get();
        return nullptr;
    }

    // How many presses the person made through the drawn buttons and keys.
    int Taps() const { return taps_; }

    // One step of the person at this device: spin and name a hidden consonant, pass
    // after it; with no consonant left buy a hidden vowel, else solve on the keys.
    // False when nothing waited for this person (another's turn, the level over, a
    // panel still on its way).
    bool Step() {
        GameRoomController* engine = Engine();
        BottomPanel* panel = Panel();
        SentencePanelController* board = Board();
        if (!engine || !panel || !board || engine->IsLevelOver())
            return false;
        InGamePlayerLocal* on = engine->CurrentPlayer();
        if (!on || on->IsBot())
            return false;
        UIWheel* wheel = UIWheel::GetWheel();
        if (wheel && wheel->IsInputEnable()) {
            app_.Drag({560, 900}, {160, 900}, 0.08);
            return true;
        }
        if (SlidIn(panel->consonantsKeyboard) && !board->GetNotGuessedConsonants().empty()) {
            Node* key =
                KeyNode(panel->consonantsKeyboard, board->GetNotGuessedConsonants().front());
            return key && Tap(PathOf(key));
        }
        if (SlidIn(panel->vowelsKeyboard) && !board->GetNotGuessedVowels().empty()) {
            // A vowel is marked first and bought with the keyboard's OK.
            if (panel->vowelsKeyboard->highlightedPanel)
                return Tap(kPanel + "VowelsKeyboard/OkButton");
            Node* key = KeyNode(panel->vowelsKeyboard, board->GetNotGuessedVowels().front());
            return key && Tap(PathOf(key));
        }
        if (SlidIn(panel->solvingKeyboard)) {
            for (auto* tile : board->slotsWithChar) {
                if (tile->isGuessed || tile->isOccupied)
                    continue;
                Node* key = KeyNode(panel->solvingKeyboard, tile->character);
                if (!key || !Tap(PathOf(key)))
                    return false;
            }
            return Tap(kPanel + "SolvingKeyboard/OkButton");
        }
        InputButtons* buttons = panel->bottomPanel;
        if (buttons && buttons->IsVisible() && buttons->raycaster->enabled()) {
            if (buttons->_spinButton->interactable)
                return Tap(kPanel + "InputButtons/SpinButton");
            if (!board->GetNotGuessedConsonants().empty())
                return Tap(kPanel + "InputButtons/PassButton");
            if (buttons->_vowelButton->interactable)
                return Tap(kPanel + "InputButtons/VowelButton");
            return Tap(kPanel + "InputButtons/SolveButton");
        }
        return false;
    }

    // Passes when the turn's buttons offer it (letters are left to name), so a game
    // goes round the table instead of one lucky player solving it in one go.
    bool PassWhenOffered() {
        BottomPanel* panel = Panel();
        SentencePanelController* board = Board();
        InputButtons* buttons = panel ? panel->bottomPanel : nullptr;
        if (!buttons || !board || !buttons->IsVisible() || !buttons->raycaster->enabled() ||
            board->GetNotGuessedConsonants().empty())
            return false;
        return Tap(kPanel + "InputButtons/PassButton");
    }

  private:
    inline static const std::string kPanel = "GameRoom/BottomPanel/";

    bool Tap(const std::string& path) {
        ++taps_;
        return app_.Tap(path);
    }

    TestApp& app_;
    int taps_ = 0;
};

// What happened in a hot-seat game played by PlayHotSeatGame.
struct HotSeatGame {
    std::vector<const InGamePlayerLocal*> readied;  // who pressed Ready, in turn
    int passes = 0;
    bool solved = false;
};

// A hot-seat game on the real buttons, frame by frame until `over` or `seconds` are
// up: every seat presses Ready when the device comes to it, the first two turns pass
// and the third opens the solving keyboard and solves the sentence. Call it within
// ASSERT_NO_FATAL_FAILURE: a press that does not land ends it.
inline void PlayHotSeatGame(TestApp& app, const std::function<bool()>& over, double seconds,
                            HotSeatGame& game) {
    const std::string kPanel = "GameRoom/BottomPanel/";
    auto* engine = app.world().FindComponent<GameRoomController>();
    ASSERT_NE(engine, nullptr);
    auto* panel = app.Get<BottomPanel>("GameRoom/BottomPanel");
    auto* board = app.Get<SentencePanelController>("GameRoom/SentencePanel");
    for (int frame = 0; frame < app.FramesFor(seconds) && !over(); ++frame) {
        if (app.IsTouchable(kPanel + "WaitToStartPanel/ReadyButton") &&
            panel->waitToStartPanel->IsVisible() && !panel->waitToStartPanel->IsFading()) {
            game.readied.push_back(engine->CurrentPlayer());
            ASSERT_TRUE(app.Tap(kPanel + "WaitToStartPanel/ReadyButton"));
            continue;
        }
        InputButtons* buttons = panel->bottomPanel;
        if (buttons->IsVisible() && buttons->raycaster->enabled() &&
            app.IsTouchable(kPanel + "InputButtons/PassButton")) {
            if (game.passes < 2) {
                ASSERT_TRUE(app.Tap(kPanel + "InputButtons/PassButton"));
                ++game.passes;
            } else {
                ASSERT_TRUE(app.Tap(kPanel + "InputButtons/SolveButton"));
            }
            continue;
        }
        SolvingKeyboard* keys = panel->solvingKeyboard;
        if (!game.solved && keys->IsVisible() && !keys->IsSliding()) {
            for (auto* tile : board->slotsWithChar) {
                if (tile->isGuessed || tile->isOccupied)
                    continue;
                Node* key = nullptr;
                for (auto* k : keys->letterPanels)
                    if (k->character == tile->character)
                        key = k->node();
                ASSERT_NE(key, nullptr) << tile->character;
                ASSERT_TRUE(app.Tap(kPanel + "SolvingKeyboard/" + key->parent()->name() + "/" +
                                    key->name()));
            }
            ASSERT_TRUE(app.Tap(kPanel + "SolvingKeyboard/OkButton"));
            game.solved = true;
            continue;
        }
        app.StepFrame();
    }
}

}  // namespace velmora::test
