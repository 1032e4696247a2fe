/*
 * Drives the wheel screen through a simulated app that advances frames by hand and feeds in taps
 * and drags. Most wheel tests follow one path: build a layout, show the wheel, wait for input to
 * open, flick, wait for the stop, then compare the reported field with one computed from the
 * angles alone. A stopped wheel ignores flicks until it is shown again, so tests that spin twice
 * call Show in between. The later tests build single fields through the factory and measure their
 * signs, insets and picture names. The language controller, value table, audio mixer and settings
 * are shared state, which tests set and put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/io/Settings.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"
#include "game/localization/Locales.h"
#include "game/wheel/UIWheel.h"
#include "game/wheel/UIWheelPiece.h"
#include "game/wheel/UIWheelPointer.h"
#include "game/wheel/WheelManager.h"
#include "game/wheel/WheelValues.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// fmod keeps the sign of its argument, so negative angles need the extra turn: -1 stays -1 and
// becomes 359, while 725 becomes 5. The result is the 0 to 360 range that the sector search
// expects.
float Normalize(float a) {
    a = std::fmod(a, 360.f);
    return a < 0 ? a + 360.f : a;
}

// Shared setup for the wheel tests: an app, a recording sound device, and a list that collects
// each field the wheel reports, so a test can check both which field was chosen and how often.
class UIWheelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mixer is a singleton, so sounds played anywhere in the wheel code end up in this
        // fixture's recorder.
        AudioMixer::Instance().SetDevice(&audio);
        Node* host = app.world().persistentRoot().AddChild("AudioController");
        host->AddComponent<AudioSource>();
    }
    // The mixer outlives the fixture and holds a pointer to the recorder, so it has to let go
    // before the recorder is destroyed.
    void TearDown() override { AudioMixer::Instance().SetDevice(nullptr); }

    // Returns the wheel built for a layout but still hidden. The subscription replaces the one
    // from an earlier call, so a single spin adds one entry to the chosen list.
    UIWheel* MakeWheel(int typeId = 0) {
        UIWheel* w = UIWheel::GetWheel();
        EXPECT_NE(w, nullptr);
        w->InitializeWheel(typeId);
        w->HideOnStart();
        selection =
            w->OnPieceSelected.Subscribe([this](const WheelPiece& p) { chosen.push_back(p); });
        return w;
    }
    // Input opens only after the slide-in has ended, so a drag sent straight after Show would be
    // lost. The assertion leaves just this helper when it fails; the test itself goes on.
    void ShowAndWait(UIWheel* w) {
        w->Show();
        ASSERT_TRUE(app.AdvanceUntil([&] { return w->IsInputEnable(); }, 1.0));
    }
    // Presses, drags in a straight line for `seconds`, releases.
    void Swipe(Vec2 from, Vec2 to, double seconds) { app.Drag(from, to, seconds); }
    // Reports a timeout as false instead of failing, so callers wrap it in an assertion. It
    // returns once the flag drops, before the later blink or hide animation has run.
    bool WaitForStop(UIWheel* w) {
        return app.AdvanceUntil([&] { return !w->isRotationAnimationPlaying; }, 10);
    }
    // The field whose sector holds the place under the pointer, found from the
    // layout alone.
    int FieldUnderPointer(const UIWheel* w, float offset) {
        // Turning the wheel forward moves earlier places under the pointer, hence the minus sign.
        // With the wheel at -1 and no offset the place is 1, inside the first field; with the
        // wheel at 70 it is -70, which wraps to 290.
        float top = Normalize(-w->currentAngle - offset);
        float start = 0;
        for (size_t i = 0; i < w->wheelPieces.size(); ++i) {
            float end = start + w->wheelPieces[i].angle;
            // Sectors are half open, so a place exactly on a border belongs to the field that
            // starts there and to no other.
            if (top >= start && top < end)
                return static_cast<int>(i);
            start = end;
        }
        // Reached when the fields do not cover the place; the wheel also reports its first field
        // then.
        return 0;
    }
    // Counts one-shot plays of the clip since the fixture was made; nothing resets the record
    // between spins.
    int Played(std::string_view clip) const {
        int n = 0;
        for (const auto& p : audio.oneShots)
            n += p.clip == clip;
        return n;
    }

    // Members are destroyed in reverse order, so the subscription goes while the app, and with it
    // the wheel, still exists. Keep the app declared first.
    test::TestApp app{1.0 / 60};
    RecordingAudioDevice audio;
    Subscription selection;
    std::vector<WheelPiece> chosen;
};

TEST_F(UIWheelTest, FieldsAreCentredOnTheirSectorsInLayoutOrder) {
    UIWheel* w = MakeWheel(1);
    ASSERT_EQ(w->UiWheelPieces().size(), w->wheelPieces.size());
    float start = 0;
    for (size_t i = 0; i < w->wheelPieces.size(); ++i) {
        UIWheelPiece* view = w->UiWheelPieces()[i];
        EXPECT_EQ(view->Piece().Type(), w->wheelPieces[i].Type());
        // A field's picture is drawn around its own axis, so the rotation is the middle of the
        // sector: a 20 degree field that starts at 40 sits at 50.
        EXPECT_NEAR(view->node()->rect().rotationZ, start + w->wheelPieces[i].angle / 2, 1e-3f);
        start += w->wheelPieces[i].angle;
    }
    EXPECT_EQ(w->GetPieces().size(), w->wheelPieces.size());
    // Re-initialising replaces the views rather than adding to them.
    w->InitializeWheel(3);
    // Destroyed views stay in the tree until the frame ends, so the child count below would
    // include the old ones without this step.
    app.StepFrame();
    EXPECT_EQ(w->UiWheelPieces().size(), w->wheelPieces.size());
    EXPECT_EQ(w->node()->GetComponentsInChildren<UIWheelPiece>(true).size(), w->wheelPieces.size());
    EXPECT_EQ(UIWheel::GetWheel(), w);

    // The room's wheel has a sound for every field.
    for (int id = 1; id <= kWheelPieceTypeCount; ++id) {
        bool found = false;
        for (const WheelAudio& entry : w->audioSources)
            for (WheelPieceType t : entry.pieces)
                found = found || static_cast<int>(t) == id;
        EXPECT_TRUE(found) << id;
    }
}

TEST_F(UIWheelTest, ShowAndHideAnimateTheBodyAndGateTheInput) {
    UIWheel* w = MakeWheel();
    Node* body = w->node()->Find("WheelBody");
    EXPECT_FALSE(w->IsDrawn());
    EXPECT_FLOAT_EQ(body->rect().anchoredPosition.y, -1200);

    // Being drawn and being ready are separate: the wheel is drawn from the moment of Show, but
    // counts as visible and takes input only once the slide is over, somewhere between 0.65 and
    // 0.75.
    w->Show();
    EXPECT_TRUE(w->IsDrawn());
    app.Advance(0.65);
    EXPECT_FALSE(w->visible);
    EXPECT_FALSE(w->IsInputEnable());
    app.Advance(0.1);
    EXPECT_TRUE(w->visible);
    EXPECT_TRUE(w->IsInputEnable());
    EXPECT_FLOAT_EQ(body->rect().anchoredPosition.y, 0);

    // Hiding works the other way round: readiness ends at once, while the body is drawn until its
    // slide ends between 1.05 and 1.15.
    w->Hide();
    EXPECT_FALSE(w->visible);
    app.Advance(1.05);
    EXPECT_TRUE(w->IsDrawn());
    app.Advance(0.1);
    EXPECT_FALSE(w->IsDrawn());
    EXPECT_FLOAT_EQ(body->rect().anchoredPosition.y, -1200);
}

// The sign of the speed carries the direction: positive turns counter-clockwise, negative
// clockwise. A flick of 400 units in 0.08 is fast, and the speed must still stay within 820 either
// way.
TEST_F(UIWheelTest, SwipeDirectionSetsTheTurn) {
    UIWheel* w = MakeWheel();
    ShowAndWait(w);
    Swipe({560, 900}, {160, 900}, 0.08);  // to the left: counter-clockwise
    EXPECT_TRUE(w->isRotationAnimationPlaying);
    EXPECT_GT(w->rotationSpeed, 0);
    EXPECT_LE(w->rotationSpeed, 820);
    ASSERT_TRUE(WaitForStop(w));

    // The stopped wheel does not take another flick until Show has run again.
    ShowAndWait(w);
    Swipe({160, 900}, {560, 900}, 0.08);  // to the right: clockwise
    EXPECT_LT(w->rotationSpeed, 0);
    EXPECT_GE(w->rotationSpeed, -820);
}

// A newcomer is told how the wheel turns until the first spin, and never again after
// it, in this run or the next.
TEST_F(UIWheelTest, TheDragOrFlickCueShowsUntilTheFirstSpin) {
    test::TempDir dir;
    const std::filesystem::path old = PersistentData::Path();
    // Whether the cue was seen is kept in the saved settings, so the test works in an empty
    // directory. Otherwise an earlier run could hide the cue from the start, and this run would
    // alter the real settings.
    PersistentData::SetPath(dir.path());
    UIWheel* w = MakeWheel();
    ShowAndWait(w);
    Node* cue = app.Find("UI_Wheel/Cue");
    ASSERT_NE(cue, nullptr);
    EXPECT_TRUE(cue->activeInHierarchy());
    EXPECT_FALSE(cue->GetComponent<Text>()->text.empty());
    app.TapAt({300, 700});  // a tap is not a spin
    EXPECT_TRUE(cue->activeInHierarchy());

    Swipe({560, 900}, {160, 900}, 0.08);
    ASSERT_TRUE(w->isRotationAnimationPlaying);
    EXPECT_FALSE(cue->activeInHierarchy());
    ASSERT_TRUE(WaitForStop(w));
    w->Hide();
    app.Advance(1.5);
    // Drops the values held in memory, so the check below proves that the first spin was written
    // to disk.
    Settings::Reload();  // as the next run reads it
    ShowAndWait(w);
    EXPECT_FALSE(cue->activeInHierarchy());
    PersistentData::SetPath(old);
    LanguageController::ResetForTests();  // the cue's text made the run's controller
}

TEST_F(UIWheelTest, TapsAndShortSwipesNeverSpin) {
    UIWheel* w = MakeWheel();
    ShowAndWait(w);
    app.TapAt({300, 700});
    EXPECT_FALSE(w->isRotationAnimationPlaying);
    // A long vertical swipe with little sideways travel only drags the wheel.
    Swipe({300, 200}, {306, 1100}, 0.2);
    EXPECT_FALSE(w->isRotationAnimationPlaying);
    EXPECT_TRUE(w->IsInputEnable());
    // Gives a late report time to arrive before the list is checked for being empty.
    app.Advance(1);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(UIWheelTest, SlowDragStillStartsAtTheLowerBound) {
    UIWheel* w = MakeWheel();
    ShowAndWait(w);
    // 60 units in 3 seconds is a crawl, yet the release still counts as a spin. The speed is
    // raised to 30, and after one frame's decay 30 * 0.98 = 29.4 is the least that can be seen
    // here.
    Swipe({500, 900}, {440, 900}, 3.0);
    ASSERT_TRUE(w->isRotationAnimationPlaying);
    // One frame of decay has already been applied on the release frame.
    EXPECT_GE(w->rotationSpeed, 30 * 0.98f - 1e-3f);
    EXPECT_LE(w->rotationSpeed, 250);
}

TEST_F(UIWheelTest, ASpinReportsTheFieldUnderThePointerOnce) {
    UIWheel* w = MakeWheel(2);
    // Cash100 stands in two entries on purpose: the first match wins, so the second entry's clip
    // must never play. The cash and lose entries use different clips, and exactly one of them may
    // sound per spin.
    w->audioSources = {
        {{WheelPieceType::Cash100, WheelPieceType::Cash250, WheelPieceType::Cash500,
          WheelPieceType::Cash1000, WheelPieceType::Cash1500, WheelPieceType::Cash2000,
          WheelPieceType::Cash2500, WheelPieceType::Cash4000, WheelPieceType::Cash5000,
          WheelPieceType::Cash500_Fat, WheelPieceType::Hint},
         {"Sounds/wheel_cash"}},
        {{WheelPieceType::Cash100}, {"Sounds/never"}},
        {{WheelPieceType::Lose500, WheelPieceType::LoseTurn_Thin, WheelPieceType::Bankrupt_Thin,
          WheelPieceType::Lose50Percent},
         {"Sounds/wheel_lose"}}};
    // The room hides the wheel from its handler.
    Subscription hider = w->OnPieceSelected.Subscribe([w](const WheelPiece&) { w->Hide(); });
    ShowAndWait(w);
    Swipe({560, 900}, {160, 900}, 0.08);
    ASSERT_TRUE(WaitForStop(w));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(w->afterAnimation);
    // Read before another frame runs, because the pointer can still swing and its deflection
    // shifts the place that is tested.
    float offset = PointerSelectionOffset(w->Pointer()->PointerAngle(), w->Pointer()->tuning);
    int expected = FieldUnderPointer(w, offset);
    EXPECT_EQ(chosen[0].Type(), w->wheelPieces[static_cast<size_t>(expected)].Type());
    // Comparing types is not enough, since one type can appear several times in a layout; the view
    // identifies the exact sector.
    EXPECT_EQ(w->SelectedWheelPiece(), w->UiWheelPieces()[static_cast<size_t>(expected)]);
    EXPECT_EQ(Played("Sounds/wheel_cash") + Played("Sounds/wheel_lose"), 1);
    EXPECT_EQ(Played("Sounds/never"), 0);
    EXPECT_GT(Played("Sounds/wheel_tick"), 0);

    // A second flick while the field blinks is ignored.
    float angle = w->currentAngle;
    Swipe({560, 900}, {160, 900}, 0.08);
    // Leaves time for a wrongly started spin to move the angle or report again, and for the hide
    // slide to finish.
    app.Advance(6);
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(w->currentAngle, angle);
    EXPECT_FALSE(w->IsDrawn());
}

TEST_F(UIWheelTest, ADeflectedPointerPicksTheNeighbour) {
    UIWheel* w = MakeWheel(0);
    ShowAndWait(w);
    // The top sits 1 degree inside the first field. A still pointer picks that field;
    // one deflected to the left moves the test point back onto the last field.
    struct Case {
        float pointerAngle;
        size_t field;
    };
    // With the wheel at -1 the place is 1 minus the pointer's offset. A still pointer gives 1, in
    // the first field; at 22 the offset exceeds 1, the place drops below 0 and wraps into the last
    // field.
    for (Case c : {Case{0, 0}, Case{22, w->wheelPieces.size() - 1}}) {
        chosen.clear();
        w->Show();
        // Longer than the slide-in, so the wheel is ready before its state is overwritten. The
        // fields are set by hand to reach the stop without a real spin.
        app.Advance(0.8);
        w->currentAngle = -1;
        w->rotationSpeed = 1.0f;  // stops on the next frame
        w->isRotationAnimationPlaying = true;
        // Set right before the frame that stops the wheel, leaving the pointer no earlier frame in
        // which to swing back.
        w->Pointer()->SetPointerAngle(c.pointerAngle);
        app.StepFrame();
        ASSERT_EQ(chosen.size(), 1u) << c.pointerAngle;
        EXPECT_EQ(w->SelectedWheelPiece(), w->UiWheelPieces()[c.field]) << c.pointerAngle;
    }
}

TEST_F(UIWheelTest, AGapAtTheTopReportsTheFirstField) {
    // A catalogue whose fields cover only 22 × 10 degrees of the circle.
    auto* manager = app.root().AddChild("WheelManager")->AddComponent<WheelManager>();
    for (WheelPiece& p : manager->wheelPieces)
        p.angle = 10;
    UIWheel* w = MakeWheel(0);
    ShowAndWait(w);
    w->currentAngle = 70;  // the top is at 290 in the wheel's own frame: no field there
    w->rotationSpeed = 1.0f;
    w->isRotationAnimationPlaying = true;
    app.StepFrame();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(w->SelectedWheelPiece(), w->UiWheelPieces()[0]);

    // Still up and blinking: a new flick does nothing until the next Show.
    float stoppedAt = w->currentAngle;
    Swipe({560, 900}, {160, 900}, 0.08);
    EXPECT_FALSE(w->isRotationAnimationPlaying);
    EXPECT_EQ(w->currentAngle, stoppedAt);
    app.Advance(1);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(UIWheelTest, SelectedBlinkAndResetOnShow) {
    // The blink changes every 0.1, so a frame of 0.05 puts one frame on each change and one
    // halfway between two.
    app.SetFrameTime(0.05);
    UIWheel* w = MakeWheel(0);
    UIWheelPiece* view = w->UiWheelPieces()[3];
    view->PlaySelected();
    const std::vector<float> expected{0.5f, 0, 0.5f, 0, 0.5f, 0, 0.5f};
    EXPECT_FLOAT_EQ(view->AddValue(), 0.5f);  // the first change is immediate
    // Seven values cover 0 to 0.6. The last is the lit one, and the light then stays on instead of
    // switching off at 0.7.
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_FLOAT_EQ(view->AddValue(), expected[k]) << "at " << 0.1 * k;
        app.StepFrame();  // halfway to the next change: nothing moves
        EXPECT_FLOAT_EQ(view->AddValue(), expected[k]) << "at " << 0.1 * k + 0.05;
        app.StepFrame();
    }
    // 0.7 s: lit for good.
    EXPECT_FLOAT_EQ(view->AddValue(), 0.5f);
    EXPECT_TRUE(view->lighten);
    // The blink routine has to end by itself; one left running would change the light again later.
    EXPECT_EQ(view->RoutineCount(), 0u);
    for (UIWheelPiece* other : w->UiWheelPieces()) {
        if (other != view) {
            EXPECT_EQ(other->AddValue(), 0.f);
        }
    }

    // Show clears the highlight of the previous spin, so the wheel never opens with an old field
    // lit.
    w->Show();
    EXPECT_EQ(view->AddValue(), 0.f);
    EXPECT_FALSE(view->lighten);
}

TEST_F(UIWheelTest, BlinkStopsWithItsView) {
    UIWheel* w = MakeWheel(0);
    UIWheelPiece* view = w->UiWheelPieces()[0];
    view->PlaySelected();
    app.StepFrame();
    // The view pointer is dangling once the destruction completes, so nothing below may use it.
    w->InitializeWheel(1);  // destroys the blinking view
    app.Advance(1);         // its routine must not touch it again
    EXPECT_EQ(w->UiWheelPieces().size(), w->wheelPieces.size());
}

// Builds single fields under a plain node, without a wheel around them, and looks at the signs and
// pictures they contain.
class UIWheelPieceTest : public UIWheelTest {
  protected:
    // A negative angle keeps the catalogue's own width; zero or more replaces it in this copy,
    // leaving the catalogue as it was. The 33 is the rotation that the money test looks for.
    UIWheelPiece* Make(WheelPieceType type, float angle = -1) {
        WheelPiece p = WheelManager::Find().GetWheelPiece(static_cast<int>(type));
        if (angle >= 0)
            p.angle = angle;
        UIWheelPiece* view = WheelPiecesFactory::Default().CreatePiece(p, parent, 33);
        EXPECT_NE(view, nullptr);
        return view;
    }
    // Lists sign pictures in child order, which is reading order. Signs awaiting destruction are
    // skipped, because a second SetUI within one frame leaves the old ones in the tree beside the
    // new.
    std::vector<std::string> Signs(Node* holder) {
        std::vector<std::string> out;
        for (const auto& child : holder->children())
            if (!child->destroyPending())
                if (auto* sign = child->GetComponent<UIWheelSign>())
                    out.push_back(sign->signImage->picture);
        return out;
    }
    void SetUp() override {
        UIWheelTest::SetUp();
        // The factory creates fields from registered templates, and most tests here never ask for
        // the wheel itself.
        UIWheel::RegisterTemplates();
        parent = app.root().AddChild("Fields");
    }
    Node* parent = nullptr;
};

TEST_F(UIWheelPieceTest, MoneyFieldsSpellTheirAmountThenTheCurrency) {
    UIWheelPiece* view = Make(WheelPieceType::Cash2500);
    EXPECT_FLOAT_EQ(view->node()->rect().rotationZ, 33);
    EXPECT_EQ(view->node()->parent(), parent);
    EXPECT_EQ(Signs(view->numbersRect),
              (std::vector<std::string>{"Wheel/Digits/digit_2", "Wheel/Digits/digit_5",
                                        "Wheel/Digits/digit_0", "Wheel/Digits/digit_0"}));
    EXPECT_EQ(Signs(view->currencyRect),
              (std::vector<std::string>{"Wheel/Digits/currency_dollar"}));
    // Frames carry the field's tint.
    auto* first = view->numbersRect->Child(0)->GetComponent<UIWheelSign>();
    EXPECT_EQ(first->frameImage->color.r, view->Piece().color.r);
    EXPECT_EQ(view->pieceImage->picture, "Wheel/Cash2500");

    // A language without a currency picture shows the bare amount.
    LanguageController pl("pl", StringTable{}, IniFile{});
    // Start makes this controller the current one; SetUI must then rebuild the signs, since the
    // existing view was made for the previous language.
    pl.Start();
    view->SetUI();
    EXPECT_EQ(Signs(view->numbersRect).size(), 4u);
    EXPECT_TRUE(Signs(view->currencyRect).empty());
}

// Every money field of every language: the amount reads whole, the currency mark below
// it and clear of every digit, all inside the field's wedge, big enough to read.
TEST_F(UIWheelPieceTest, EveryAmountOfEveryLanguageFitsItsFieldWithTheMarkClear) {
    auto check = [&](const WheelPiece& piece, const std::string& where) {
        // Rotation 0 keeps the field upright, so its world rectangles line up with the axes and
        // can be compared directly.
        UIWheelPiece* view = WheelPiecesFactory::Default().CreatePiece(piece, parent, 0);
        ASSERT_NE(view, nullptr);
        // In the field's own space: the wheel's centre at (0, 0), the field pointing up.
        const Rect root = view->node()->WorldRect();
        // The bottom middle of the field is the wheel's centre, the point from which the wedge
        // widens.
        const Vec2 hub{root.x + root.width / 2, root.y};
        auto local = [&](Node* n) {
            Rect r = n->WorldRect();
            return Rect{r.x - hub.x, r.y - hub.y, r.width, r.height};
        };
        const Rect holder = local(view->holderRect);
        std::vector<Rect> digits;
        for (const auto& child : view->numbersRect->children())
            if (!child->destroyPending())
                digits.push_back(local(child.get()));
        // One sign per decimal digit, so 2500 needs four. A missing digit would otherwise still
        // pass the size and overlap checks.
        ASSERT_EQ(digits.size(), std::to_string(piece.Value()).size()) << where;
        const float halfAngle = piece.angle / 2 * 3.14159265f / 180;
        std::vector<Rect> all = digits;
        const bool hasMark = !Signs(view->currencyRect).empty();
        if (hasMark) {
            const Rect mark = local(view->currencyRect);
            for (const Rect& d : digits) {
                // Overlap counts only when it exceeds 0.01 both ways, so rectangles that merely
                // share an edge pass.
                const Rect both = IntersectRects(mark, d);
                EXPECT_FALSE(both.width > 0.01f && both.height > 0.01f)
                    << where << ": the mark covers a digit";
            }
            all.push_back(mark);
        }
        for (const Rect& r : all) {
            EXPECT_GE(r.width, 26) << where << ": too small to read";
            EXPECT_GE(r.y, holder.y - 0.5f) << where;
            EXPECT_LE(r.y + r.height, holder.y + holder.height + 0.5f) << where;
            // The sign's lower corners are where the wedge is narrowest.
            EXPECT_LE(r.width / 2, r.y * std::tan(halfAngle) + 0.5f)
                << where << ": wider than its field";
        }
        // Keeps fields from piling up under the parent across all languages and amounts.
        Destroy(view->node());
    };
    for (const Locale& locale : AllLocales()) {
        // Lives for one pass of the loop, so each language is gone before the next takes over.
        LanguageController language(std::string(locale.code), StringTable{}, IniFile{});
        language.Start();
        for (const WheelPiece& piece : WheelManager::Find().GetWheelPieces())
            if (piece.cashType == CashType::Cash)
                check(piece, std::string(locale.code) + " " +
                                 std::string(WheelPieceTypeName(piece.pieceType)) + " " +
                                 std::to_string(piece.Value()));
    }
    // Five digits, the longest amount a table may hold, on the narrowest money field.
    WheelValues::SetTable(StringTable::FromTexts({{"en", "Cash500 = 99999\n"}}));
    LanguageController english("en", StringTable{}, IniFile{});
    english.Start();
    WheelPiece five = WheelManager::Find().GetWheelPiece(static_cast<int>(WheelPieceType::Cash500));
    check(five, "five digits");
    // The table is shared by the whole process; without this, later tests would read 99999 for
    // Cash500.
    WheelValues::Reset();
}

TEST_F(UIWheelPieceTest, OtherFieldsShowOnlyTheirPicture) {
    for (WheelPieceType type :
         {WheelPieceType::Hint, WheelPieceType::Bankrupt, WheelPieceType::LoseTurn,
          WheelPieceType::Lose50Percent, WheelPieceType::Lose1000}) {
        UIWheelPiece* view = Make(type);
        EXPECT_TRUE(Signs(view->numbersRect).empty()) << WheelPieceTypeName(type);
        EXPECT_TRUE(Signs(view->currencyRect).empty()) << WheelPieceTypeName(type);
        EXPECT_FALSE(view->pieceImage->picture.empty());
    }
    EXPECT_EQ(Make(WheelPieceType::Bankrupt)->pieceImage->picture, "Wheel/Bankrupt");

    // A picture drawn per language follows the language of the run.
    WheelPiece worded = WheelManager::Find().GetWheelPiece(14);
    worded.isLocalized = true;
    worded.localizedSprite.baseName = "Wheel/HintWord";
    UIWheelPiece* view = WheelPiecesFactory::Default().CreatePiece(worded, parent, 0);
    // No controller has been started yet, and the picture falls back to the English suffix.
    EXPECT_EQ(view->pieceImage->picture, "Wheel/HintWord_en");
    LanguageController de("de", StringTable{}, IniFile{});
    de.Start();
    view->SetUI();
    EXPECT_EQ(view->pieceImage->picture, "Wheel/HintWord_de");
}

TEST_F(UIWheelPieceTest, NarrowFieldsGetTheNarrowInset) {
    struct Case {
        float angle, inset;
    };
    // The switch lies between 15 and 16 degrees, and 15 itself still counts as narrow.
    for (Case c : {Case{10, 25}, Case{15, 25}, Case{16, 50}, Case{21, 50}}) {
        RectTransform& holder = Make(WheelPieceType::Cash100, c.angle)->holderRect->rect();
        // left offset = +inset, right offset = -inset, centred.
        EXPECT_FLOAT_EQ(holder.sizeDelta.x, -2 * c.inset) << c.angle;
        EXPECT_FLOAT_EQ(holder.anchoredPosition.x, 0) << c.angle;
    }
}

// A mistyped picture name would only show up as a blank on screen, so names are gathered from the
// catalogue, the digit and currency tables and the built wheel, then looked up as files.
TEST_F(UIWheelPieceTest, EveryPictureTheWheelNamesIsShipped) {
    std::vector<std::string> pictures;
    for (const WheelPiece& p : WheelManager::Find().GetWheelPieces())
        pictures.push_back(p.Sprite());
    const WheelDigidsFactory& digits = WheelDigidsFactory::Default();
    for (const WheelDigit& d : digits.digits) {
        pictures.push_back(d.digit);
        pictures.push_back(d.frame);
    }
    for (const auto& [code, picture] : digits.currency)
        pictures.push_back(picture);
    for (const auto& [code, picture] : digits.currencyFrame)
        pictures.push_back(picture);
    UIWheel* w = MakeWheel();
    for (const char* part : {"WheelBody/Rim", "WheelBody/Hub", "WheelBody/Pointer"})
        pictures.push_back(w->node()->Find(part)->GetComponent<Image>()->picture);
    for (const std::string& picture : pictures)
        EXPECT_TRUE(Resources::FindFile(picture, {".svg", ".png"})) << picture;
}

}  // namespace
}  // namespace velmora
