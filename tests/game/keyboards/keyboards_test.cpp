/*
 * Tests the consonant, vowel and solving keyboards of a game room by building them beside a real
 * board in a test app and tapping keys by node path. Make starts a language, builds room, board
 * and keyboards, and steps one frame so that the keys exist; tests then show a keyboard, advance
 * the clock and check positions, fades, locked keys and callbacks. The current language is shared
 * state, so the old controller is dropped before a new one starts, and tests that call Make again
 * destroy the old room first. SolvingKeys adds a board with a single hidden tile, against which
 * typing, OK and cancel are checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"
#include "game/player_state/Globals.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// Advance moves in frames of this length, so 0.4 seconds are 24 frames and 0.85 seconds are 51.
constexpr double kFrame = 1.0 / 60.0;

// The string table holds one text, the money suffix, as a line such as "currency_suffix = $". The
// caller owns the controller and has to keep it while the keyboards use the language.
std::unique_ptr<LanguageController> StartLanguage(const std::string& code,
                                                  const std::string& suffix = "$") {
    LanguageController::ResetForTests();
    auto controller = std::make_unique<LanguageController>(
        code, StringTable::FromTexts({{code, "currency_suffix = " + suffix + "\n"}}), IniFile{});
    controller->Start();
    return controller;
}

// Gives -1 for a row that is missing or hidden, which keeps it apart from a visible row with 0
// keys. All children count, so the backspace adds one to its row.
std::vector<int> RowLengths(Node* keyboard, int rows) {
    std::vector<int> out;
    for (int r = 1; r <= rows; ++r) {
        Node* row = keyboard->Find("Row_" + std::to_string(r));
        out.push_back(row && row->activeSelf() ? static_cast<int>(row->ChildCount()) : -1);
    }
    return out;
}

// A room with a board and the three keyboards in a panel at the bottom of the screen.
class Keyboards : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioMixer::Instance().SetDevice(&audio);
        app.world().persistentRoot().AddChild("AudioController")->AddComponent<AudioSource>();
    }
    // The mixer holds a plain pointer to a member of this fixture, so it is cleared before the
    // member is destroyed.
    void TearDown() override { AudioMixer::Instance().SetDevice(nullptr); }

    // The language must be running before the board is built, because LettersArrays takes no
    // language and answers for the current one. A failed ASSERT in here returns from Make alone,
    // and the calling test goes on.
    void Make(const std::string& code, const std::string& sentence = "BANANA BREAD") {
        language.reset();  // the new one becomes the run's only once the old is gone
        language = StartLanguage(code, code == "hr" ? "kn" : "$");
        Node* room = app.root().AddChild("GameRoom");
        room->rect().SetStretch();
        room->AddComponent<Canvas>();
        room->AddComponent<GraphicRaycaster>();
        board = SentencePanelController::Build(*room);
        board->SetAlphabet(LettersArrays::GetVowelsArray(), LettersArrays::GetConsonantsArray());
        ASSERT_TRUE(board->SetSentence(sentence, "FOOD"));
        Node* panel = room->AddChild("Panel");
        panel->rect().SetPlaced({0.5f, 0}, {0, 0}, {720, 600});
        panel->rect().pivot = {0.5f, 0};
        consonants = ConsonantsKeyboard::Build(*panel);
        vowels = VowelsKeyboard::Build(*panel);
        solving = SolvingKeyboard::Build(*panel);
        app.StepFrame();  // Start: the keys are made
    }
    // The slide-in takes 0.8 seconds, so 0.85 ends just past it, with the keyboard at rest and
    // taking input.
    void ShowAndSettle(auto* keyboard) {
        keyboard->Show();
        app.Advance(0.85);
    }
    // Each comparison adds 0 or 1, which counts the times this clip was played since the test
    // began.
    int Played(std::string_view clip) const {
        int n = 0;
        for (const auto& p : audio.oneShots)
            n += p.clip == clip;
        return n;
    }
    // The template argument names the key type of the keyboard passed in. Tests use the result
    // without a null check, so the letter must be on that keyboard.
    template <typename Key>
    Key* KeyOf(auto* keyboard, const std::string& letter) {
        for (auto* key : keyboard->letterPanels)
            if (key->character == letter)
                return key;
        ADD_FAILURE() << "no key " << letter;
        return nullptr;
    }

    LogCapture log;
    test::TestApp app{kFrame, 7};
    RecordingAudioDevice audio;
    std::unique_ptr<LanguageController> language;
    SentencePanelController* board = nullptr;
    ConsonantsKeyboard* consonants = nullptr;
    VowelsKeyboard* vowels = nullptr;
    SolvingKeyboard* solving = nullptr;
};

// ---------------------------------------------------------------------------------
// Rows per language

TEST_F(Keyboards, RowsFollowTheLanguage) {
    // The three lists hold the expected number of children per row, top to bottom, for each
    // keyboard.
    struct Case {
        std::string code;
        std::vector<int> consonants, vowels, solving;
        bool fiveRows;
    };
    // -1: the row container is hidden. The backspace sits at the end of the last row.
    const Case cases[] = {
        {"pl", {7, 9, 7, -1}, {5, 4}, {8, 9, 9, 6 + 1, -1}, false},
        {"sk", {9, 8, 7, 5}, {7, 7}, {9, 9, 9, 9, 7 + 1}, true},
        {"cs", {9, 9, 9, -1}, {7, 7}, {9, 9, 9, 8, 6 + 1}, true},
        {"en", {7, 7, 6, -1}, {3, 3}, {8, 7, 6, 5 + 1, -1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Make(c.code, "AB");
        EXPECT_EQ(RowLengths(consonants->node(), 4), c.consonants);
        EXPECT_EQ(RowLengths(vowels->node(), 2), c.vowels);
        EXPECT_EQ(RowLengths(solving->node(), 5), c.solving);
        // The default size goes with four solving rows; a language that needs the fifth row clears
        // the flag.
        EXPECT_EQ(Globals::Instance()->defaultKeyboardSize, !c.fiveRows);
        ASSERT_NE(solving->backspace, nullptr);
        EXPECT_EQ(solving->backspace->node()->parent()->name(), c.fiveRows ? "Row_5" : "Row_4");
        // Row 1 holds the first letters of the list, in order.
        const auto list = LettersArrays::GetConsonantsArray();
        ASSERT_FALSE(consonants->letterPanels.empty());
        EXPECT_EQ(consonants->letterPanels.front()->character, list.front());
        EXPECT_EQ(consonants->letterPanels.back()->character, list.back());
        // The next round builds another GameRoom, and the frame lets the old one go first so that
        // lookups by path find the new one.
        Destroy(app.Find("GameRoom"));
        app.StepFrame();
    }
}

TEST_F(Keyboards, ALanguageOutsideTheTablesGivesEmptyKeyboards) {
    Make("en");
    Node* room = app.Find("GameRoom");
    // This is a second set of keyboards in the room. No frame runs between building them and the
    // BuildKeys calls, so their lists hold nothing but what those calls add.
    auto* c = ConsonantsKeyboard::Build(*room);
    auto* v = VowelsKeyboard::Build(*room);
    auto* s = SolvingKeyboard::Build(*room);
    const std::vector<std::string> letters{"A", "B"};
    c->BuildKeys("Klingon (tlh)", letters);
    v->BuildKeys("Klingon (tlh)", letters, "$");
    s->BuildKeys("Klingon (tlh)", letters);
    EXPECT_TRUE(c->letterPanels.empty());
    EXPECT_TRUE(v->letterPanels.empty());
    EXPECT_TRUE(s->letterPanels.empty());
    // Still usable: shows, hides and ignores letters.
    c->DisableLetter("B");
    s->Show();
    // Nothing is compared from here on; the test passes if showing and hiding keyboards without
    // keys gets through.
    app.Advance(1);
    s->Hide();
    app.Advance(1);
}

TEST_F(Keyboards, KeysOfUncoveredLettersAreLockedWhenBuilt) {
    // Make is not used because it would create the keys before any letter is uncovered. Here the
    // board comes first, then the letters, then the keyboards.
    language.reset();
    language = StartLanguage("en");
    Node* room = app.root().AddChild("GameRoom");
    board = SentencePanelController::Build(*room);
    board->SetAlphabet(LettersArrays::GetVowelsArray(), LettersArrays::GetConsonantsArray());
    ASSERT_TRUE(board->SetSentence("BANANA", "FOOD"));
    board->UncoverLetter("N", false);
    board->UncoverLetter("A", false);
    auto* c = ConsonantsKeyboard::Build(*room);
    auto* v = VowelsKeyboard::Build(*room);
    auto* s = SolvingKeyboard::Build(*room);
    // The keys are made in this frame and take their state from the board: in BANANA the letters N
    // and A are already uncovered, and B is still to be guessed.
    app.StepFrame();
    EXPECT_FALSE(KeyOf<ConsonantPanel>(c, "N")->isAvailableToGuess);
    EXPECT_TRUE(KeyOf<ConsonantPanel>(c, "B")->isAvailableToGuess);
    EXPECT_FALSE(KeyOf<VowelPanel>(v, "A")->isAvailableToGuess);
    EXPECT_FALSE(KeyOf<SolvingPanel>(s, "N")->isAvailableToGuess);
    EXPECT_FALSE(KeyOf<SolvingPanel>(s, "A")->isAvailableToGuess);
    EXPECT_TRUE(KeyOf<SolvingPanel>(s, "B")->isAvailableToGuess);
}

// ---------------------------------------------------------------------------------
// Consonant keyboard

TEST_F(Keyboards, ConsonantSlidesInWithEaseOutCubicAndOnlyThenTakesPresses) {
    Make("en");
    std::vector<std::string> chosen;
    consonants->SetUpEvents([&](const std::string& l) { chosen.push_back(l); });
    // The final position is where the keyboard rests; it waits 100 units below that with its
    // canvas off.
    const float top = consonants->finalPosition;
    EXPECT_FLOAT_EQ(consonants->startingPosition, top - 100);
    EXPECT_FALSE(consonants->canvas->enabled());

    consonants->Show();
    EXPECT_TRUE(consonants->IsVisible());
    EXPECT_TRUE(consonants->canvas->enabled());
    app.Advance(0.4);  // half-way in time, 1 - 0.5^3 of the way
    const float v = consonants->node()->rect().anchoredPosition.y;
    // The curve gives 1 - 0.5^3 = 0.875, so 87.5 of the 100 units are done and 12.5 remain. The
    // alpha follows the same curve.
    EXPECT_NEAR(v, top - 100 + 100 * 0.875f, 1.5f);
    EXPECT_NEAR(consonants->keyboardCanvasGroup->alpha, 0.875f, 0.015f);

    // Pressing during the slide does nothing.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/ConsonantsKeyboard/Row_1/B"));
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(KeyOf<ConsonantPanel>(consonants, "B")->isAvailableToGuess);

    // Together with the 0.4 seconds above this makes 0.85, just past the 0.8 seconds of the slide.
    app.Advance(0.45);
    EXPECT_FLOAT_EQ(consonants->node()->rect().anchoredPosition.y, top);
    EXPECT_FLOAT_EQ(consonants->keyboardCanvasGroup->alpha, 1);
    ASSERT_TRUE(app.Tap("GameRoom/Panel/ConsonantsKeyboard/Row_1/B"));
    EXPECT_EQ(chosen, std::vector<std::string>{"B"});
    // Counted over the whole test, so this also shows that the tap during the slide made no sound.
    EXPECT_EQ(Played("Sounds/key_press"), 1);
    auto* b = KeyOf<ConsonantPanel>(consonants, "B");
    EXPECT_FALSE(b->isAvailableToGuess);

    // A locked key stays silent.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/ConsonantsKeyboard/Row_1/B"));
    EXPECT_EQ(chosen.size(), 1u);

    consonants->Hide();
    EXPECT_FALSE(consonants->IsVisible());
    ASSERT_TRUE(app.Tap("GameRoom/Panel/ConsonantsKeyboard/Row_1/C"));
    EXPECT_EQ(chosen.size(), 1u);  // input went off at once
    // Hide stops input at once, but the canvas stays on until the slide-out has finished, or the
    // keyboard would vanish instead of sliding.
    app.Advance(0.85);
    EXPECT_FALSE(consonants->canvas->enabled());
}

TEST_F(Keyboards, ConsonantReleaseFadesTheHighlightThenTheKey) {
    Make("en");
    ShowAndSettle(consonants);
    auto* d = KeyOf<ConsonantPanel>(consonants, "D");
    ASSERT_TRUE(app.Press("GameRoom/Panel/ConsonantsKeyboard/Row_1/D"));
    EXPECT_TRUE(d->isPressed);
    EXPECT_FLOAT_EQ(d->highlight->color.a, 1);
    ASSERT_TRUE(app.Release("GameRoom/Panel/ConsonantsKeyboard/Row_1/D"));
    // Half of the highlight's 0.3 second fade, hence an alpha near 0.5.
    app.Advance(0.15);
    EXPECT_NEAR(d->highlight->color.a, 0.5f, 0.06f);
    EXPECT_FLOAT_EQ(d->panel->color.a, 1);  // the key waits for the highlight
    // The first 0.15 ends the highlight's fade, and 0.175 is half of the key's own 0.35 second
    // fade that follows it.
    app.Advance(0.15 + 0.175);
    EXPECT_FLOAT_EQ(d->highlight->color.a, 0);
    EXPECT_NEAR(d->panel->color.a, 0.5f, 0.07f);
    // The letter fades from 1 to 0.45 and not to nothing, so half-way it stands at 0.45 + 0.275 =
    // 0.725.
    EXPECT_NEAR(d->letter->color.a, 0.45f + 0.55f * 0.5f, 0.04f);
    app.Advance(0.2);
    EXPECT_FLOAT_EQ(d->panel->color.a, 0);
    EXPECT_FLOAT_EQ(d->letter->color.a, 0.45f);
}

TEST_F(Keyboards, ConsonantPressThatSlidesOffChoosesNothing) {
    Make("en");
    int chosen = 0;
    consonants->SetUpEvents([&](const std::string&) { ++chosen; });
    ShowAndSettle(consonants);
    auto* f = KeyOf<ConsonantPanel>(consonants, "F");
    ASSERT_TRUE(app.Press("GameRoom/Panel/ConsonantsKeyboard/Row_1/F"));
    // Leaving the key gives up the press. The release then lands on X, which must not take it for
    // a press of its own.
    app.MoveTo(app.CenterOf("GameRoom/Panel/ConsonantsKeyboard/Row_3/X"));
    EXPECT_FALSE(f->isPressed);
    app.ReleaseAt(app.CenterOf("GameRoom/Panel/ConsonantsKeyboard/Row_3/X"));
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(f->isAvailableToGuess);
    EXPECT_TRUE(KeyOf<ConsonantPanel>(consonants, "X")->isAvailableToGuess);
    // Long enough for the highlight to fade out. The key's panel must stay opaque, since only a
    // chosen letter fades its key.
    app.Advance(0.35);
    EXPECT_FLOAT_EQ(f->highlight->color.a, 0);
    EXPECT_FLOAT_EQ(f->panel->color.a, 1);
    // The key still works afterwards.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/ConsonantsKeyboard/Row_1/F"));
    EXPECT_EQ(chosen, 1);
}

TEST_F(Keyboards, DisableLetterLocksOnlyKeysTheKeyboardHas) {
    Make("en");
    auto available = [&] {
        int n = 0;
        for (auto* k : consonants->letterPanels)
            n += k->isAvailableToGuess;
        return n;
    };
    const int all = available();
    // None of these is an English consonant key: a vowel, an empty text, a letter of another
    // alphabet and a text of two letters. The lookup must match a whole key.
    for (std::string letter : {"A", "", "Ł", "BB"})
        consonants->DisableLetter(letter);
    EXPECT_EQ(available(), all);
    consonants->DisableLetter("K");
    EXPECT_EQ(available(), all - 1);
    auto* k = KeyOf<ConsonantPanel>(consonants, "K");
    // No frame has passed since the call: locking from outside sets the final look at once,
    // without the fades that follow a press.
    EXPECT_FLOAT_EQ(k->panel->color.a, 0);
    EXPECT_FLOAT_EQ(k->letter->color.a, 0.45f);
    // The solving keyboard locks the letter too; the vowel keyboard has no K.
    solving->DisableLetter("K");
    vowels->DisableLetter("K");
    vowels->DisableLetter("");
    EXPECT_FALSE(KeyOf<SolvingPanel>(solving, "K")->isAvailableToGuess);
    for (auto* v : vowels->letterPanels)
        EXPECT_TRUE(v->isAvailableToGuess);
    // Letters a keyboard does not have are passed over without an error in the log, so callers may
    // send the same letter to all three.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// ---------------------------------------------------------------------------------
// Vowel keyboard

TEST_F(Keyboards, VowelMarkingAThenEAndBuyingE) {
    Make("en");
    std::vector<std::string> bought;
    int cancels = 0;
    vowels->SetupEvents([&](const std::string& v) { bought.push_back(v); }, [&] { ++cancels; });
    auto* a = KeyOf<VowelPanel>(vowels, "A");
    auto* e = KeyOf<VowelPanel>(vowels, "E");
    // OK depends on a marked vowel, so it starts disabled and dimmed to 0.45.
    EXPECT_FALSE(vowels->okButton->IsInteractable());
    EXPECT_FLOAT_EQ(vowels->okButton->buttonImage->color.a, 0.45f);

    vowels->Show();
    // No gate: the keys answer during the slide-in.
    app.Advance(0.2);  // in sight, still sliding
    ASSERT_TRUE(app.Tap("GameRoom/Panel/VowelsKeyboard/Row_1/A"));
    EXPECT_TRUE(a->isHighlighted);
    // The keyboard keeps the marked key in this pointer, and it has to agree with the key's own
    // isHighlighted flag.
    EXPECT_EQ(vowels->highlightedPanel, a);
    EXPECT_TRUE(vowels->okButton->IsInteractable());
    app.Advance(0.85);
    EXPECT_FLOAT_EQ(vowels->okButton->buttonImage->color.a, 1);
    const Color text = vowels->okButton->buttonText->color;
    const Color active = vowels->okButton->activeTextColor;
    EXPECT_NEAR(text.r, active.r, 1e-5);
    EXPECT_NEAR(text.g, active.g, 1e-5);
    EXPECT_NEAR(text.b, active.b, 1e-5);

    // At most one vowel is marked, so marking E takes the mark off A in the same step. The gold
    // frames fade afterwards.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/VowelsKeyboard/Row_1/E"));
    EXPECT_FALSE(a->isHighlighted);
    EXPECT_TRUE(e->isHighlighted);
    EXPECT_EQ(vowels->highlightedPanel, e);
    app.Advance(0.25);
    EXPECT_FLOAT_EQ(a->goldFrame->color.a, 0);
    EXPECT_FLOAT_EQ(e->goldFrame->color.a, 1);

    // A marked key cannot be pressed again.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/VowelsKeyboard/Row_1/E"));
    EXPECT_TRUE(e->isHighlighted);

    // Buying hands over the letter, locks its key and clears the mark at once, so OK is already
    // off when the fades begin.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/VowelsKeyboard/OkButton"));
    EXPECT_EQ(bought, std::vector<std::string>{"E"});
    EXPECT_FALSE(e->isAvailableToGuess);
    EXPECT_FALSE(vowels->okButton->IsInteractable());
    EXPECT_EQ(vowels->highlightedPanel, nullptr);
    app.Advance(0.5);
    EXPECT_FLOAT_EQ(e->panel->color.a, 0);
    EXPECT_FLOAT_EQ(e->textsCanvasGroup->alpha, 0.45f);
    EXPECT_FLOAT_EQ(vowels->okButton->buttonImage->color.a, 0.45f);

    // A locked key cannot be marked; OK with nothing marked buys nothing.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/VowelsKeyboard/Row_1/E"));
    EXPECT_FALSE(e->isHighlighted);
    // Called directly because the disabled button would not pass a tap on. This reaches the
    // handler's own check for a marked key.
    vowels->OnOkButtonPressed();
    EXPECT_EQ(bought.size(), 1u);
    EXPECT_EQ(cancels, 0);
}

// The mark is kept through cancelling, hiding and showing again, so the player finds the choice as
// it was. It is dropped only when the letter itself gets locked.
TEST_F(Keyboards, VowelCancelKeepsTheMarkButAVowelUncoveredMeanwhileLosesIt) {
    Make("en");
    std::vector<std::string> bought;
    int cancels = 0;
    vowels->SetupEvents([&](const std::string& v) { bought.push_back(v); }, [&] { ++cancels; });
    ShowAndSettle(vowels);
    ASSERT_TRUE(app.Tap("GameRoom/Panel/VowelsKeyboard/Row_1/I"));
    ASSERT_TRUE(app.Tap("GameRoom/Panel/VowelsKeyboard/CancelButton"));
    EXPECT_EQ(cancels, 1);
    vowels->Hide();
    // Taps while it slides out are not taken.
    ASSERT_TRUE(app.TapInactive("GameRoom/Panel/VowelsKeyboard/Row_1/A"));
    ASSERT_TRUE(app.TapInactive("GameRoom/Panel/VowelsKeyboard/OkButton"));
    EXPECT_TRUE(bought.empty());
    app.Advance(0.85);
    EXPECT_FALSE(vowels->canvas->enabled());

    ShowAndSettle(vowels);
    auto* i = KeyOf<VowelPanel>(vowels, "I");
    EXPECT_TRUE(i->isHighlighted);
    EXPECT_TRUE(vowels->okButton->IsInteractable());

    // A hint uncovers I while it is marked: it must not stay ready to be bought.
    vowels->DisableLetter("I");
    EXPECT_FALSE(i->isHighlighted);
    EXPECT_FALSE(vowels->okButton->IsInteractable());
    ASSERT_TRUE(app.TapInactive("GameRoom/Panel/VowelsKeyboard/OkButton"));
    EXPECT_TRUE(bought.empty());
}

// For hr the string table says kn, as Make sets it, yet the price must end in €, so the table's
// text alone does not decide the suffix.
TEST_F(Keyboards, VowelPriceIsSetOnceWithTheMoneySuffix) {
    Make("en");
    EXPECT_EQ(KeyOf<VowelPanel>(vowels, "A")->price->text, "200 $");
    Destroy(app.Find("GameRoom"));
    app.StepFrame();
    Make("hr");
    EXPECT_EQ(KeyOf<VowelPanel>(vowels, "A")->price->text, "200 €");
}

// ---------------------------------------------------------------------------------
// Solving keyboard

class SolvingKeys : public Keyboards {
  protected:
    // "CAB" with C and A uncovered: one hidden tile, B.
    void MakeOneHidden() {
        Make("en", "CAB");
        // The keys were already made inside Make, so uncovering letters on the board now does not
        // lock them. The DisableLetter calls below do that.
        board->UncoverLetter("C", false);
        board->UncoverLetter("A", false);
        // As the turn engine does after every letter move.
        solving->DisableLetter("C");
        solving->DisableLetter("A");
        solving->SetupEvents([this] { ++accepted; }, [this] { ++cancelled; });
        ShowAndSettle(solving);
    }
    bool OkActive() const { return solving->okButton->IsInteractable(); }
    // Writes the board as text, one mark per tile: a dot for an uncovered letter, the typed letter
    // for a filled tile, an underscore for an empty one. CAB starts as ".._" and reads "..V" after
    // V is typed.
    std::string Typed() const {
        std::string s;
        for (auto* tile : board->slotsWithChar)
            s += tile->isGuessed ? "." : (tile->isOccupied ? tile->solvingCharacter : "_");
        return s;
    }
    int accepted = 0, cancelled = 0;
};

TEST_F(SolvingKeys, OkFollowsTheEmptyTiles) {
    MakeOneHidden();
    EXPECT_FALSE(OkActive());
    // OK while a tile is empty submits nothing.
    ASSERT_TRUE(app.TapInactive("GameRoom/Panel/SolvingKeyboard/OkButton"));
    EXPECT_EQ(accepted, 0);

    // V is the wrong letter on purpose: OK asks whether the tiles are full, not whether the answer
    // is right.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/Row_4/V"));
    EXPECT_EQ(Typed(), "..V");
    EXPECT_TRUE(OkActive());
    // Typing when every tile is filled changes nothing.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/Row_1/B"));
    EXPECT_EQ(Typed(), "..V");
    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/Row_4/SolvingBackspace"));
    EXPECT_EQ(Typed(), ".._");
    // Emptying a tile takes OK away again, so the button follows the board in both directions.
    EXPECT_FALSE(OkActive());
    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/Row_1/B"));
    app.Advance(0.4);
    EXPECT_FLOAT_EQ(solving->okButton->buttonImage->color.a, 1);
    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/OkButton"));
    EXPECT_EQ(accepted, 1);
    // The keyboard only reports that OK was pressed; whether C, A and the typed B are right is
    // decided by the board.
    EXPECT_TRUE(board->CheckIfSolvingIsCorrect());
    // OK switches off with its own press, even though the tiles are still full, so a second tap
    // cannot submit the answer again.
    EXPECT_FALSE(OkActive());
}

TEST_F(SolvingKeys, LockedLettersCannotBeTypedAndCancelStopsTouchesAtOnce) {
    MakeOneHidden();
    // A letter named earlier without success.
    solving->DisableLetter("Q");
    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/Row_3/Q"));
    EXPECT_EQ(Typed(), ".._");
    // Uncovered letters are locked too.
    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/Row_1/A"));
    EXPECT_EQ(Typed(), ".._");
    // A press that slides off types nothing.
    ASSERT_TRUE(app.Press("GameRoom/Panel/SolvingKeyboard/Row_1/D"));
    app.MoveTo(app.CenterOf("GameRoom/Panel/SolvingKeyboard/Row_1/H"));
    // Released where the pointer now is, over H, so neither D nor H may be typed.
    app.Release();
    EXPECT_EQ(Typed(), ".._");

    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/Row_1/B"));
    EXPECT_TRUE(OkActive());
    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/CancelButton"));
    EXPECT_EQ(cancelled, 1);
    // Touches stop with the cancel press itself, before Hide is called, so no more letters can be
    // typed while the cancel is handled.
    EXPECT_FALSE(solving->keyboardCanvasGroup->blocksRaycasts);
    // What the turn engine does on cancel, then the keyboard comes back.
    board->DeleteAllSolvingCharacters();
    solving->Hide();
    app.Advance(0.85);
    ShowAndSettle(solving);
    EXPECT_FALSE(OkActive());  // the typed letters are gone, so is OK
    ASSERT_TRUE(app.TapInactive("GameRoom/Panel/SolvingKeyboard/OkButton"));
    EXPECT_EQ(accepted, 0);
}

// This keyboard hides through its canvas group, with alpha 0 and touches let through, while its
// node stays active throughout. The consonant and vowel keyboards switch their canvas off instead.
TEST_F(SolvingKeys, StaysDrawnAndCatchesTouchesOnlyWhenIn) {
    Make("en", "CAB");
    int typed = 0;
    solving->SetupEvents([] {}, [] {});
    EXPECT_FALSE(solving->keyboardCanvasGroup->blocksRaycasts);
    EXPECT_FLOAT_EQ(solving->keyboardCanvasGroup->alpha, 0);
    solving->Show();
    app.Advance(0.4);
    // Half-way through the slide touches still pass. They are caught from its end, which the next
    // 0.45 seconds go past.
    EXPECT_FALSE(solving->keyboardCanvasGroup->blocksRaycasts);
    app.Advance(0.45);
    EXPECT_TRUE(solving->keyboardCanvasGroup->blocksRaycasts);
    ASSERT_TRUE(app.Tap("GameRoom/Panel/SolvingKeyboard/Row_1/C"));
    // No letter was uncovered here, so C is not locked and all three tiles were empty. One tap
    // must fill exactly one of them.
    for (auto* t : board->slotsWithChar)
        typed += t->isOccupied;
    EXPECT_EQ(typed, 1);
    solving->Hide();
    app.Advance(0.85);
    EXPECT_FALSE(solving->keyboardCanvasGroup->blocksRaycasts);
    EXPECT_TRUE(app.IsActive("GameRoom/Panel/SolvingKeyboard"));
}

}  // namespace
}  // namespace velmora
