/*
 * Checks the hint and money balances and the bottom panel of the game room by driving a simulated
 * app and reading public fields of the widgets. A fixture builds one panel per test over a fresh
 * player record and a recording audio device. Each fixture test then calls the panel or taps a
 * node by its path, advances simulated time, and compares text, alpha, position or counters.
 * Expectations come in two kinds: state that flips inside the call, and visuals that arrive after
 * a fade or slide, so the lengths passed to Advance are part of what is checked. The two wallet
 * tests stand apart and need no app.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/game_room/RoomStandIns.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/Globals.h"
#include "game/player_state/PlayerData.h"
#include "game/player_state/Wallet.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/HintButton.h"
#include "game/room_panels/InputButtons.h"
#include "game/room_panels/UI_ActionNotification.h"
#include "game/room_panels/UI_BottomPanelMessages.h"
#include "game/room_panels/UI_Timer.h"
#include "game/room_panels/UI_WaitPanels.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

using namespace ActionNotifications;
// The same step is handed to TestApp, so adding or subtracting one kFrame puts a check on the
// frame just before or just after a boundary.
constexpr double kFrame = 1.0 / 60.0;

// Shared set-up for the panel tests. The wallet and the mixer are reached through static access
// and are given pointers to members of this fixture, so SetUp and TearDown must stay paired.
class Panels : public ::testing::Test {
  protected:
    // The audio device and the wallet record are in place before the panel is built, so whatever
    // the build or the first frame reads already comes from this fixture. Tests start one frame
    // after the build.
    void SetUp() override {
        AudioMixer::Instance().SetDevice(&audio);
        app.world().persistentRoot().AddChild("AudioController")->AddComponent<AudioSource>();
        Wallet::UseRecord(&record);
        room = app.root().AddChild("GameRoom");
        room->rect().SetStretch();
        panel = BottomPanel::Build(*room);
        app.StepFrame();
    }
    // Runs before the members are destroyed. Without these two calls the wallet and the mixer
    // would keep pointers to a record and a device that die with the fixture.
    void TearDown() override {
        Wallet::UseRecord(nullptr);
        AudioMixer::Instance().SetDevice(nullptr);
    }
    // Counts exact matches of the clip path among the one-shot sounds since the test began.
    // Nothing here clears the list, so a test that expects 1 also proves that no earlier step
    // played the clip.
    int Played(std::string_view clip) const {
        int n = 0;
        for (const auto& p : audio.oneShots)
            n += p.clip == clip;
        return n;
    }

    // Declaration order matters: members are built from top to bottom and destroyed in reverse, so
    // the app exists before the language controller is started and outlives it, the record and the
    // audio device.
    LogCapture log;
    test::TestApp app{kFrame, 7};
    RecordingAudioDevice audio;
    PlayerData record;
    std::unique_ptr<LanguageController> language = test::StartEnglish();
    Node* room = nullptr;
    BottomPanel* panel = nullptr;
};

// ---------------------------------------------------------------------------------
// Wallet

TEST(WalletTest, AmountsCountByTheirAbsoluteValue) {
    // The balances live in this local record, so the expectations can read record.gems directly as
    // well as go through the wallet.
    PlayerData record;
    Wallet::UseRecord(&record);
    // The handlers capture these vectors by reference. Declared before the subscriptions, the
    // vectors are destroyed after them.
    std::vector<int> hintEvents, moneyEvents;
    Subscription h =
        Wallet::OnHintsAmountChanged.Subscribe([&](int v) { hintEvents.push_back(v); });
    Subscription m =
        Wallet::OnMoneyAmountChanged.Subscribe([&](int v) { moneyEvents.push_back(v); });

    // With a balance of 0, taking 1 is refused as a whole: the result is false and no event is
    // raised.
    Wallet::SetHints(0);
    EXPECT_FALSE(Wallet::ConsumeHints(1));
    EXPECT_TRUE(hintEvents.empty());
    Wallet::SetHints(5);
    // The sign is dropped, so -2 takes 2: 5 becomes 3. Taking 3 more then leaves 0. The events
    // carry the new balance, not the difference, hence {3, 0}, and SetHints(5) adds no entry of
    // its own.
    EXPECT_TRUE(Wallet::ConsumeHints(-2));
    EXPECT_EQ(record.gems, 3);
    EXPECT_TRUE(Wallet::ConsumeHints(3));  // a balance equal to the amount goes to 0
    EXPECT_EQ(record.gems, 0);
    EXPECT_EQ(hintEvents, (std::vector<int>{3, 0}));
    hintEvents.clear();

    Wallet::AddHints(3);
    EXPECT_EQ(hintEvents, std::vector<int>{3});
    // Adding ignores the sign too: 3 + 4 = 7, not -1.
    Wallet::AddHints(-4);
    EXPECT_EQ(record.gems, 7);

    Wallet::SetMoney(100);
    EXPECT_TRUE(moneyEvents.empty());  // setting directly raises nothing
    Wallet::AddMoney(-50);
    EXPECT_EQ(Wallet::Money(), 150);
    EXPECT_EQ(moneyEvents, std::vector<int>{150});
    // The balance never wraps into a negative number.
    Wallet::AddMoney(std::numeric_limits<std::int32_t>::max());
    // 150 plus the largest 32-bit value does not fit, so the balance stops at that largest value.
    EXPECT_EQ(Wallet::Money(), std::numeric_limits<std::int32_t>::max());

    hintEvents.clear();
    Wallet::SetHints(0);
    // Switching to infinite hints raises the hints event although the count stays 0, which lets
    // listeners redraw. From then on consuming succeeds even at 0 and leaves the count alone.
    Wallet::SetInfinityHints(true);
    EXPECT_EQ(hintEvents, std::vector<int>{0});
    EXPECT_TRUE(Wallet::ConsumeHints(1));
    EXPECT_EQ(record.gems, 0);
    EXPECT_EQ(hintEvents.size(), 1u);  // nothing taken, nothing raised
    // The record is a local of this test, so the wallet has to let go of it before the function
    // returns.
    Wallet::UseRecord(nullptr);
}

// A missing record is a supported state: balances read 0, consuming is refused, and an added
// amount is dropped instead of being kept for later.
TEST(WalletTest, WithoutARecordNothingHappens) {
    Wallet::UseRecord(nullptr);
    // No world: no preferences, so no balances.
    EXPECT_EQ(Wallet::Hints(), 0);
    EXPECT_FALSE(Wallet::ConsumeHints(1));
    Wallet::AddMoney(5);
    EXPECT_EQ(Wallet::Money(), 0);
}

// ---------------------------------------------------------------------------------
// Timer

TEST_F(Panels, TimerCountsWholeSecondsAndTimesOutOnce) {
    // The timer has separate steps: SetupTime sets the value and the callback, ShowTimer slides it
    // in, and StartTimer makes it count. The first part checks that neither of the first two
    // starts the count, even after 2 s on screen.
    UI_Timer* timer = panel->timer;
    EXPECT_FLOAT_EQ(timer->node()->rect().anchoredPosition.x, UI_Timer::HIDE_OFFSET);
    int timeouts = 0;
    panel->SetupTime(45, TimerSize::Small, [&] { ++timeouts; });
    EXPECT_EQ(timer->secondsText->text, "45");
    EXPECT_FALSE(timer->isCounting);  // set-up alone does not start it
    panel->ShowTimer();
    app.Advance(0.45);
    EXPECT_FLOAT_EQ(timer->node()->rect().anchoredPosition.x, 0);
    app.Advance(2);
    EXPECT_EQ(timer->secondsText->text, "45");

    panel->StartTimer();
    // The text rounds the remaining time up. One frame short of a second, about 44.02 s remain and
    // it still reads 45; the next frame reaches 44 and the text changes.
    app.Advance(1 - kFrame);
    EXPECT_EQ(timer->secondsText->text, "45");
    app.StepFrame();
    EXPECT_EQ(timer->secondsText->text, "44");

    // Pause at 10.5 s left, resume, and it goes on from there.
    app.Advance(45 - 10.5 - 1);
    panel->PauseTimer();
    // One second has already gone, so 33.5 s more leave 45 - 34.5 = 10.5, shown rounded up as 11.
    // The tolerance allows for error from summing many frame steps.
    EXPECT_NEAR(timer->seconds, 10.5f, 1e-3);
    EXPECT_EQ(timer->secondsText->text, "11");
    app.Advance(5);
    EXPECT_NEAR(timer->seconds, 10.5f, 1e-3);
    // Resuming passes the exact remaining seconds back in, not the rounded text; using 11 would
    // give the player half a second extra. Setting up again leaves the timer stopped until
    // StartTimer.
    panel->SetupTime(timer->seconds, TimerSize::Small, [&] { ++timeouts; });
    EXPECT_FALSE(timer->isCounting);
    panel->StartTimer();
    // With one frame left the text still reads 1 and the callback has not run. The next frame
    // brings the text to 0, the callback and the end of counting together, and 3 s more bring no
    // second call.
    app.Advance(10.5 - kFrame);
    EXPECT_EQ(timeouts, 0);
    EXPECT_EQ(timer->secondsText->text, "1");
    app.StepFrame();
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(timer->secondsText->text, "0");
    EXPECT_FALSE(timer->isCounting);
    app.Advance(3);
    EXPECT_EQ(timeouts, 1);

    panel->HideTimer();
    app.Advance(0.45);
    EXPECT_FLOAT_EQ(timer->node()->rect().anchoredPosition.x, UI_Timer::HIDE_OFFSET);
}

// 3725.5 s rounds up to 3726 = 3600 + 120 + 6, hence 01:02:06. Setting up again with the small
// size must replace both the format and the picture, since the same timer object is reused.
TEST_F(Panels, LargeTimerUsesTheLongFormatAndItsPicture) {
    panel->SetupTime(3725.5f, TimerSize::Large, [] {});
    EXPECT_EQ(panel->timer->secondsText->text, "01:02:06");
    EXPECT_EQ(panel->timer->timeImage->picture, "Panel/timer_large");
    panel->SetupTime(3, TimerSize::Small, [] {});
    EXPECT_EQ(panel->timer->secondsText->text, "3");
    EXPECT_EQ(panel->timer->timeImage->picture, "Panel/timer_small");
}

// ---------------------------------------------------------------------------------
// Waiting panels

TEST_F(Panels, WaitToStartRefusesTheReadyButtonDuringItsFadeIn) {
    int ready = 0;
    UI_WaitToStartPanel* wait = panel->waitToStartPanel;
    EXPECT_FALSE(wait->canvas->enabled());
    panel->ShowWaitToStartPanel(1, [&] { ++ready; });
    // The player is passed as a zero-based index and shown counting from one, so 1 reads as 2.
    EXPECT_EQ(wait->playerIDText->text, "2");
    EXPECT_EQ(panel->activePanel, wait);
    // The two taps land 0.1 s and 0.2 s into a fade that is complete at 0.4 s. Neither may reach
    // the callback; the first tap after the fade does.
    app.Advance(0.1);
    ASSERT_TRUE(app.TapInactive("GameRoom/BottomPanel/WaitToStartPanel/ReadyButton"));
    app.Advance(0.1);
    ASSERT_TRUE(app.TapInactive("GameRoom/BottomPanel/WaitToStartPanel/ReadyButton"));
    EXPECT_EQ(ready, 0);
    app.Advance(0.2);
    EXPECT_FLOAT_EQ(wait->canvasGroup->alpha, 1);
    ASSERT_TRUE(app.Tap("GameRoom/BottomPanel/WaitToStartPanel/ReadyButton"));
    EXPECT_EQ(ready, 1);

    // The turn engine's answer: the input buttons replace it.
    panel->ShowInputButtons(true, true, true, true);
    // IsVisible turns false inside the call, while the canvas stays enabled until the fade-out is
    // over. In that gap the button can still be on screen, so a tap there must not count as a
    // second ready.
    EXPECT_FALSE(wait->IsVisible());
    ASSERT_TRUE(app.TapInactive("GameRoom/BottomPanel/WaitToStartPanel/ReadyButton"));
    EXPECT_EQ(ready, 1);
    app.Advance(0.4);
    EXPECT_FALSE(wait->canvas->enabled());
}

TEST_F(Panels, WaitForMoveShownTwiceFadesInOnce) {
    UI_WaitForMovePanel* wait = panel->waitForMovePanel;
    wait->Show();
    app.Advance(0.2);
    const float half = wait->canvasGroup->alpha;
    EXPECT_NEAR(half, 0.5f, 0.05f);
    // The second Show comes halfway through a 0.4 s fade. If it restarted the fade, alpha would be
    // near 0.5 again after another 0.2 s instead of 1.
    wait->Show();
    app.Advance(0.2);
    EXPECT_FLOAT_EQ(wait->canvasGroup->alpha, 1);
    panel->ShowWaitForMovePanel();
    panel->ShowWaitForMovePanel();
    EXPECT_TRUE(wait->IsVisible());
    EXPECT_FLOAT_EQ(wait->canvasGroup->alpha, 1);
    panel->ShowInputButtons(true, true, true, true);
    app.Advance(0.4);
    EXPECT_FLOAT_EQ(wait->canvasGroup->alpha, 0);
    EXPECT_FALSE(wait->canvas->enabled());
}

// ---------------------------------------------------------------------------------
// Messages

TEST_F(Panels, ABurstOfMessagesEndsOnTheLast) {
    UI_BottomPanelMessages* line = panel->messagesPanel;
    // The prize line rests at y = -50 when hidden and at 0 when shown.
    EXPECT_FLOAT_EQ(line->prizeRect->rect().anchoredPosition.y, -50);
    panel->ShowMessage({"Your move!", "", 0});
    app.Advance(0.3);
    EXPECT_FLOAT_EQ(line->messageText->color.a, 1);

    // Both messages arrive in the same frame, while the first is fully visible. The old text has
    // to fade out before it is replaced, and by then the latest request has won, so the prize of
    // the middle message must not appear either.
    panel->ShowMessage({"Pick a consonant", "500 $", 0});
    panel->ShowMessage({"Solve it", "", 0});
    app.Advance(0.15);
    EXPECT_EQ(line->messageText->text, "Your move!");  // still fading out
    EXPECT_LT(line->messageText->color.a, 0.6f);
    // The fade-out takes about 0.3 s; the extra frame leaves room for the swap that follows it.
    app.Advance(0.15 + kFrame);
    EXPECT_EQ(line->messageText->text, "Solve it");
    app.Advance(0.3);
    EXPECT_FLOAT_EQ(line->messageText->color.a, 1);
    EXPECT_FALSE(line->isPrizeVisible);
    EXPECT_FLOAT_EQ(line->prizeRect->rect().anchoredPosition.y, -50);

    panel->ShowMessage({"Pick a consonant", "500 $", 0});
    // Long enough for the old text to fade out, the new one to fade in and the prize to slide up,
    // at about 0.3 s for each fade.
    app.Advance(0.7);
    EXPECT_EQ(line->prizeText->text, "500 $");
    EXPECT_TRUE(line->isPrizeVisible);
    EXPECT_FLOAT_EQ(line->prizeRect->rect().anchoredPosition.y, 0);

    panel->HideMessage();
    app.Advance(0.35);
    EXPECT_FLOAT_EQ(line->messageText->color.a, 0);
    EXPECT_FLOAT_EQ(line->prizeRect->rect().anchoredPosition.y, -50);

    panel->ChangeColor(FrameColor::GREEN);
    EXPECT_EQ(line->frameImage->picture, *FramesData::Default().Get(FrameColor::GREEN));
}

// ---------------------------------------------------------------------------------
// Notifications

std::vector<INotificationStage*> StagesOf(UI_ActionNotification* card) {
    return card->stages;
}

TEST_F(Panels, CardStagesFadeInInTurnAndTheCardGoesAfterAbout2Point3Seconds) {
    auto* card =
        panel->notifications->ShowNotification(std::make_shared<PlayerWheelPieceSelectedData>(
            "Avatars/bot", test::Piece(WheelPieceType::Cash500), "N", 3));
    // This data gives three stages: avatar, wheel field and letter.
    ASSERT_NE(card, nullptr);
    auto stages = StagesOf(card);
    ASSERT_EQ(stages.size(), 3u);
    auto alpha = [&](int i) { return stages[static_cast<size_t>(i)]->canvasGroup->alpha; };
    // The card removes itself, so the weak reference and the path are taken while the node is
    // alive; its name could not be read afterwards.
    Node* cardNode = card->node();
    WeakRef<Node> weak(cardNode);
    const std::string path = "GameRoom/BottomPanel/Notifications/" + cardNode->name();

    // The checks fall at 0.1, 0.3 and 0.5 s. At each one the next stage has become visible, and at
    // the first two the stage after it is still at 0, which proves that they start in turn and not
    // together.
    app.Advance(0.1);
    EXPECT_GT(alpha(0), 0.f);
    EXPECT_FLOAT_EQ(alpha(1), 0);
    app.Advance(0.2);
    EXPECT_GT(alpha(1), 0.f);
    EXPECT_FLOAT_EQ(alpha(2), 0);
    app.Advance(0.2);
    EXPECT_GT(alpha(2), 0.f);
    app.Advance(1.5 - kFrame);  // just before 2.0 s
    EXPECT_FLOAT_EQ(card->canvasGroup->alpha, 1);
    // This lands just past 2.15 s, inside the fade-out: the node still exists but is no longer
    // opaque. Another 0.2 s, to about 2.35 s, and it is gone. From there on card and its stages
    // must not be touched.
    app.Advance(0.15 + 2 * kFrame);
    ASSERT_TRUE(weak);
    EXPECT_LT(card->canvasGroup->alpha, 1.f);
    app.Advance(0.2);
    EXPECT_FALSE(weak);
    EXPECT_EQ(app.TryFind(path), nullptr);
}

TEST_F(Panels, LetterStageShowsTheCountOrACross) {
    // Three cards for three outcomes: N found 3 times, Q found 0 times, and a losing wheel field
    // with no letter at all. Only 1.3 s pass in this test, so the raw card pointers are used
    // before the cards begin to leave.
    auto hit = panel->notifications->ShowNotification(std::make_shared<LetterSelectedData>("N", 3));
    auto miss = panel->notifications->ShowNotification(
        std::make_shared<PlayerLetterSelectedData>("Avatars/bot", "Q", 0));
    auto lose =
        panel->notifications->ShowNotification(std::make_shared<PlayerWheelPieceSelectedData>(
            "Avatars/bot", test::Piece(WheelPieceType::Bankrupt), std::string{},
            PlayerWheelPieceSelectedData::kLosingField));
    ASSERT_TRUE(hit && miss && lose);
    // Cards stand side by side, not queued.
    EXPECT_EQ(panel->notifications->node()->ChildCount(), 3u);

    // Finds the letter part by type because its index differs: it is the only stage for the local
    // player's move and the second one in the miss card.
    auto letterStage = [](UI_ActionNotification* card) -> UI_LetterNotification* {
        for (auto* s : card->stages)
            if (auto* l = dynamic_cast<UI_LetterNotification*>(s))
                return l;
        return nullptr;
    };
    auto* h = letterStage(hit);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(hit->stages.size(), 1u);  // the local player's own move: no avatar
    EXPECT_EQ(h->letterText->text, "N");
    EXPECT_EQ(h->lettersAmountText->text, "3");
    // The count starts at y = -20 and has risen to 10 and faded in by 0.7 s. In the miss card the
    // count group stays at alpha 0 and the cross takes its place.
    EXPECT_FLOAT_EQ(h->lettersAmountGroup->node()->rect().anchoredPosition.y, -20);
    app.Advance(0.7);
    EXPECT_FLOAT_EQ(h->lettersAmountGroup->alpha, 1);
    EXPECT_FLOAT_EQ(h->lettersAmountGroup->node()->rect().anchoredPosition.y, 10);
    EXPECT_FLOAT_EQ(h->incorrectLetterImage->color.a, 0);

    auto* m = letterStage(miss);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsMiss());
    app.Advance(0.6);  // the letter stage comes second
    EXPECT_FLOAT_EQ(m->incorrectLetterImage->color.a, 1);
    EXPECT_FLOAT_EQ(m->lettersAmountGroup->alpha, 0);
    // Exactly one sound for three cards: neither the hit nor the losing field may play it.
    EXPECT_EQ(Played("Sounds/wrong_letter"), 1);

    // A losing field: avatar and field, no letter part.
    auto* l = letterStage(lose);
    ASSERT_NE(l, nullptr);
    // The losing card still holds a letter stage in its list; its node is switched off, so code
    // that walks the stages must not take presence in the list for visibility.
    EXPECT_FALSE(l->node()->activeSelf());
    std::string field;
    for (auto* s : lose->stages)
        if (auto* piece = dynamic_cast<UI_WheelPieceNotification*>(s))
            if (Node* text = piece->holder ? piece->holder->Find("FieldText") : nullptr)
                field = text->GetComponent<Text>()->text;
    EXPECT_EQ(field, LanguageController::Instance().GetString("wheel_field_bankrupt"))
        << "the field named in words";
}

TEST_F(Panels, SolveCardShowsTheIncorrectIconOnlyForAWrongAttempt) {
    auto right = panel->notifications->ShowNotification(std::make_shared<SolveData>("a", true));
    auto wrong = panel->notifications->ShowNotification(std::make_shared<SolveData>("a", false));
    app.Advance(1.2);
    // Returns -1 when the card has no solve stage. That matches neither expected alpha, so a
    // missing stage fails the test instead of passing as a hidden icon.
    auto icon = [](UI_ActionNotification* card) {
        for (auto* s : card->stages)
            if (auto* solve = dynamic_cast<UI_SolveNotification*>(s))
                return solve->incorrectIcon->color.a;
        return -1.f;
    };
    EXPECT_FLOAT_EQ(icon(right), 0);
    EXPECT_FLOAT_EQ(icon(wrong), 1);
    // Null data is accepted and yields no card.
    EXPECT_EQ(panel->notifications->ShowNotification(nullptr), nullptr);
}

// ---------------------------------------------------------------------------------
// The bottom panel

TEST_F(Panels, InputButtonsFollowTheirFlagsAndFadeBackWhenShownAgain) {
    InputButtons* buttons = panel->bottomPanel;
    EXPECT_FALSE(buttons->canvas->enabled());
    // The flags are, in order: vowel button on, spin button on, vowels left, consonants left. Here
    // both buttons are off, but only the consonants have run out, so only that text shows.
    panel->ShowInputButtons(false, false, true, false);
    EXPECT_FALSE(buttons->_vowelButton->interactable);
    EXPECT_FALSE(buttons->_spinButton->interactable);
    EXPECT_FALSE(buttons->_noVowelsText->node()->activeSelf());
    EXPECT_TRUE(buttons->_noConsonantsText->node()->activeSelf());
    EXPECT_FALSE(buttons->raycaster->enabled());  // not during the fade-in
    app.Advance(0.45);
    EXPECT_TRUE(buttons->raycaster->enabled());

    int solves = 0, passes = 0, spins = 0;
    buttons->onSolve = [&] { ++solves; };
    buttons->onPass = [&] { ++passes; };
    buttons->onSpin = [&] { ++spins; };
    // The spin button is disabled by its flag, so its tap must change nothing, while solve and
    // pass take no flag and work as soon as the fade-in is over.
    ASSERT_TRUE(app.TapInactive("GameRoom/BottomPanel/InputButtons/SpinButton"));
    ASSERT_TRUE(app.Tap("GameRoom/BottomPanel/InputButtons/SolveButton"));
    ASSERT_TRUE(app.Tap("GameRoom/BottomPanel/InputButtons/PassButton"));
    EXPECT_EQ(spins, 0);
    EXPECT_EQ(solves, 1);
    EXPECT_EQ(passes, 1);

    // Shown again while up: hidden, then faded back to full, and no touches in
    // between.
    panel->ShowInputButtons(true, true, true, true);
    EXPECT_TRUE(buttons->IsFading());
    EXPECT_FALSE(buttons->raycaster->enabled());
    app.Advance(0.2);
    // Taps are off until the fade is over although the new flags already allow spinning. The tap
    // at 0.2 s is lost, and the one at 0.45 s counts.
    ASSERT_TRUE(app.TapInactive("GameRoom/BottomPanel/InputButtons/SpinButton"));
    EXPECT_EQ(spins, 0);
    app.Advance(0.25);
    EXPECT_TRUE(buttons->raycaster->enabled());
    EXPECT_FLOAT_EQ(buttons->canvasGroup->alpha, 1);
    EXPECT_TRUE(buttons->_spinButton->interactable);
    ASSERT_TRUE(app.Tap("GameRoom/BottomPanel/InputButtons/SpinButton"));
    EXPECT_EQ(spins, 1);
    // InputButtons.Show() alone does nothing while they are up.
    buttons->Show();
    EXPECT_FALSE(buttons->IsFading());
}

// The reason for a greyed button stands over it, and only while it is greyed for that
// reason: "no consonants left" wins over the one-spin note, whose place it shares.
TEST_F(Panels, NotesOverTheButtonsSayWhyTheyAreOff) {
    // The first four flags are the arguments of ShowInputButtons in order; the last three say
    // which text must be visible.
    struct Case {
        const char* name;
        bool vowelOn, spinOn, vowelsLeft, consonantsLeft;
        bool vowelNote, spinNote, noConsonants;
    };
    const Case cases[] = {
        {"both on", true, true, true, true, false, false, false},
        {"spun this turn", true, false, true, true, false, true, false},
        {"bought a vowel this turn", false, true, true, true, true, false, false},
        {"no consonants left", true, false, true, false, false, false, true},
        {"no vowels left", false, true, false, true, false, false, false},
    };
    InputButtons* buttons = panel->bottomPanel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetInputNotes("One vowel a turn", "One spin a turn");
        panel->ShowInputButtons(c.vowelOn, c.spinOn, c.vowelsLeft, c.consonantsLeft);
        app.Advance(0.45);
        // activeInHierarchy also takes the parents into account, so a note counts as shown only if
        // nothing above it is switched off.
        EXPECT_EQ(buttons->_vowelNoteText->node()->activeInHierarchy(), c.vowelNote);
        EXPECT_EQ(buttons->_spinNoteText->node()->activeInHierarchy(), c.spinNote);
        EXPECT_EQ(buttons->_noConsonantsText->node()->activeInHierarchy(), c.noConsonants);
        if (c.spinNote)
            EXPECT_EQ(buttons->_spinNoteText->text, "One spin a turn");
    }
    // Without a reason given (the story room spins as often as it likes), no note.
    panel->SetInputNotes("", "");
    panel->ShowInputButtons(true, false, true, true);
    app.Advance(0.45);
    EXPECT_FALSE(buttons->_spinNoteText->node()->activeInHierarchy());
}

TEST_F(Panels, OnePanelAtATimeAndTheSolvingKeyboardExpandsThePanel) {
    // This flag picks the expanded height: true gives expandedSmallSize, false gives
    // expandedBigSize. It is set before the solving keyboard is shown each time.
    Globals::Instance()->defaultKeyboardSize = true;
    panel->ShowConsonantsKeyboard([](const std::string&) {});
    EXPECT_TRUE(panel->consonantsKeyboard->IsVisible());
    panel->ShowVowelsKeyboard([](const std::string&) {}, [] {});
    EXPECT_FALSE(panel->consonantsKeyboard->IsVisible());
    EXPECT_TRUE(panel->vowelsKeyboard->IsVisible());
    EXPECT_FALSE(panel->isExpanded);

    panel->ShowSolvingKeyboard([] {}, [] {});
    // isExpanded flips within the call, while the size needs up to 0.3 s to follow. Folding works
    // the same way.
    EXPECT_TRUE(panel->isExpanded);
    app.Advance(0.3);
    EXPECT_EQ(panel->node()->rect().sizeDelta, panel->expandedSmallSize);

    // A notification replaces whatever is up, and the panel folds.
    panel->ShowNotification(std::make_shared<PassData>("a"));
    // A notification is not a panel in the activePanel sense: the keyboard is hidden and nothing
    // takes its slot.
    EXPECT_EQ(panel->activePanel, nullptr);
    EXPECT_FALSE(panel->solvingKeyboard->IsVisible());
    EXPECT_FALSE(panel->isExpanded);
    app.Advance(0.3);
    EXPECT_EQ(panel->node()->rect().sizeDelta, panel->foldedSize);

    // Five solving rows ask for the big height.
    Globals::Instance()->defaultKeyboardSize = false;
    panel->ShowSolvingKeyboard([] {}, [] {});
    app.Advance(0.3);
    EXPECT_EQ(panel->node()->rect().sizeDelta, panel->expandedBigSize);
    EXPECT_FLOAT_EQ(panel->GetBigHeight(), panel->expandedBigSize.y);
    panel->HideAll();
    EXPECT_FALSE(panel->hintButton->isActive);
    app.Advance(0.8);
    EXPECT_EQ(panel->node()->rect().sizeDelta, panel->foldedSize);
}

TEST_F(Panels, DisableLetterReachesAllThreeKeyboardsAndIgnoresTheEmptyString) {
    panel->DisableLetter("");
    panel->DisableLetter("E");
    panel->DisableLetter("T");
    // Generic because the three keyboards are different types that share the letterPanels field. A
    // letter without a key counts as not locked, so the positive checks also prove that the key
    // exists.
    auto locked = [](auto* keyboard, const std::string& c) {
        for (auto* k : keyboard->letterPanels)
            if (k->character == c)
                return !k->isAvailableToGuess;
        return false;
    };
    EXPECT_TRUE(locked(panel->vowelsKeyboard, "E"));
    EXPECT_TRUE(locked(panel->solvingKeyboard, "E"));
    EXPECT_TRUE(locked(panel->consonantsKeyboard, "T"));
    EXPECT_TRUE(locked(panel->solvingKeyboard, "T"));
    EXPECT_FALSE(locked(panel->consonantsKeyboard, "S"));
}

// ---------------------------------------------------------------------------------
// Hint button

TEST_F(Panels, HintButtonTakesItsPlacesOnlyWhenActive) {
    HintButton* hint = panel->hintButton;
    const float h = hint->verticalPosition;
    EXPECT_FALSE(hint->IsSwitchedOn());
    // Showing the input buttons does not switch the hint on by itself. It only moves a hint that
    // is already active, which is why this case comes last in the table below, after the keyboards
    // have activated it.
    panel->ShowInputButtons(true, true, true, true);
    EXPECT_FALSE(hint->IsSwitchedOn());  // not active: stays where it is, off

    struct Case {
        std::function<void()> show;
        Vec2 place;
    };
    // Each entry pairs a call with the resting place it must lead to. The consonants keyboard uses
    // a fixed height; the others are measured from verticalPosition, so they follow if that
    // changes.
    const Case cases[] = {
        {[&] { panel->ShowConsonantsKeyboard([](const std::string&) {}); }, {0, 15}},
        {[&] { panel->ShowVowelsKeyboard([](const std::string&) {}, [] {}); }, {0, h - 10}},
        // Below its place, clear of the board's bottom row.
        {[&] { panel->ShowSolvingKeyboard([] {}, [] {}); }, {0, h - BottomPanel::kSolvingHintDrop}},
        {[&] { panel->ShowInputButtons(true, true, true, true); }, {-110, h}},
    };
    for (const auto& c : cases) {
        c.show();
        EXPECT_TRUE(hint->isActive);
        // The hint refuses presses while it changes place and accepts them again once it has
        // settled, so a tap cannot hit it on the move.
        EXPECT_FALSE(hint->canvasGroup->interactable);
        app.Advance(0.45);
        EXPECT_EQ(hint->node()->rect().anchoredPosition, c.place);
        EXPECT_TRUE(hint->canvasGroup->interactable);
        EXPECT_FLOAT_EQ(hint->canvasGroup->alpha, 1);
    }
    panel->HideHint();
    // Touches stop passing to the hint at once, before the fade-out has finished.
    EXPECT_FALSE(hint->canvasGroup->blocksRaycasts);
    app.Advance(0.4);
    EXPECT_FLOAT_EQ(hint->canvasGroup->alpha, 0);
    // Hidden, it no longer moves.
    panel->ShowConsonantsKeyboard([](const std::string&) {});
    // Hiding right after a keyboard has brought the hint back must win over the appearance just
    // begun, and the input buttons that follow must not revive it.
    panel->HideHint();
    panel->ShowInputButtons(true, true, true, true);
    app.Advance(0.5);
    EXPECT_FLOAT_EQ(hint->canvasGroup->alpha, 0);
}

TEST_F(Panels, HintGlowFadesAfterAPressAndPulsesAsAReminder) {
    HintButton* hint = panel->hintButton;
    int requests = 0;
    hint->onHintRequested = [&] { ++requests; };
    // Written straight into the record the wallet reads, which sets the balance without raising an
    // event.
    record.gems = 3;
    panel->ShowConsonantsKeyboard([](const std::string&) {});
    app.Advance(0.5);
    ASSERT_TRUE(app.Press("GameRoom/BottomPanel/HintButton"));
    // The glow is full while the button is held. The request is counted after the release, and the
    // glow then fades over about 0.5 s: half at 0.25 s, none at 0.55 s.
    EXPECT_FLOAT_EQ(hint->GlowAlpha(), 1);
    ASSERT_TRUE(app.Release("GameRoom/BottomPanel/HintButton"));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(Played("Sounds/hint"), 1);
    app.Advance(0.25);
    EXPECT_NEAR(hint->GlowAlpha(), 0.5f, 0.1f);
    app.Advance(0.3);
    EXPECT_FLOAT_EQ(hint->GlowAlpha(), 0);
    // Two seconds after the fade began, the reminder pulses: up in about 0.25 s.
    app.Advance(1.4);
    // Times since the release add up to 1.95 s here, just before the reminder, and 2.15 s at the
    // next check, inside it. By 2.75 s the pulse is over, and at 4.75 s another one is running, so
    // the reminder repeats.
    EXPECT_FALSE(hint->IsPulsing());
    app.Advance(0.2);
    EXPECT_TRUE(hint->IsPulsing());
    app.Advance(0.6);
    EXPECT_FALSE(hint->IsPulsing());
    EXPECT_FLOAT_EQ(hint->GlowAlpha(), 0);
    app.Advance(2);
    EXPECT_TRUE(hint->IsPulsing());

    // A press that slides off uses nothing.
    app.Advance(1);
    ASSERT_TRUE(app.Press("GameRoom/BottomPanel/HintButton"));
    // The pointer leaves the button before the release, so the press is not completed and the
    // request count stays at 1.
    app.MoveTo({700, 1200});
    app.Release();
    EXPECT_EQ(requests, 1);
}

TEST_F(Panels, HintsViewFollowsTheWalletWhileShown) {
    // Set before the view is built, because a direct write raises no event; the view picks up the
    // 4 when it is created.
    record.gems = 4;
    UI_HintsView* view = UI_HintsView::Build(*room);
    EXPECT_EQ(view->text->text, "4");
    EXPECT_FALSE(view->infinityImage->node()->activeSelf());
    // From here the text changes through wallet events alone. Infinite hints blank the number and
    // show the picture instead, and switching them off restores the 3.
    Wallet::ConsumeHints(1);
    EXPECT_EQ(view->text->text, "3");
    Wallet::SetInfinityHints(true);
    EXPECT_EQ(view->text->text, "");
    EXPECT_TRUE(view->infinityImage->node()->activeSelf());
    Wallet::SetInfinityHints(false);
    // While inactive the view misses the event for 3 + 5. Activating it reads the balance afresh,
    // so it jumps to 8 without a new event.
    view->node()->SetActive(false);
    Wallet::AddHints(5);
    EXPECT_EQ(view->text->text, "3");  // not shown: not following
    view->node()->SetActive(true);
    EXPECT_EQ(view->text->text, "8");
}

}  // namespace
}  // namespace velmora
