// The avatar picker: the strip of the player's gender centred on the player's face,
// sizes by distance, snapping after a release, the gender switch and OK with and
// without a server login.
#include <gtest/gtest.h>

#include <cmath>

#include "MenusFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/ScrollRect.h"
#include "game/menus/AvatarPicker.h"
#include "game/menus/ProfileView.h"

namespace velmora::test {
namespace {

// Full path for lookups through the app. MenusWorld::Tap adds "Screen/" itself, so the paths
// passed to it start at the panel.
constexpr const char* kPanel = "Screen/UI_PickAvatarPanel/Card/";

class AvatarPickerTest : public ::testing::Test {
  protected:
    // Tests set the player's gender and face first, because the panel opens on them. A failed
    // ASSERT here leaves only this helper, not the test that called it.
    void Open() {
        picker = Menus::OpenAvatarPicker(*m.screen);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(m.app().AdvanceUntil([&] { return picker->Ready(); }, 2));
    }
    // Both strips exist while the panel is open, and the hidden one can be fetched as well, so a
    // test can check that it is inactive.
    UIAvatarsList* Strip(bool male) {
        return m.app().Get<UIAvatarsList>(std::string(kPanel) +
                                          (male ? "MaleAvatars" : "FemaleAvatars"));
    }
    UIPickGenderButton* GenderButton(bool male) {
        return m.app().Get<UIPickGenderButton>(std::string(kPanel) +
                                               (male ? "MaleButton" : "FemaleButton"));
    }
    // The picture of the strip nearest the centre.
    const UIAvatar* Nearest(UIAvatarsList* strip) {
        // Measured here from world positions, independently of the strip's own NearestDistance, so
        // the two can be checked against each other. On a tie the earlier picture wins, and an
        // empty strip gives null.
        const UIAvatar* best = nullptr;
        float bestDistance = 1e9f;
        const float centre = strip->node()->WorldCenter().x;
        for (auto& ref : strip->uiAvatars) {
            const float d = std::abs(ref->node()->WorldCenter().x - centre);
            if (d < bestDistance) {
                bestDistance = d;
                best = ref.Get();
            }
        }
        return best;
    }
    // Drags the strip sideways, holds still, and lets go with no speed left.
    void SlideAndRelease(UIAvatarsList* strip, float dx) {
        const Vec2 from = strip->node()->WorldCenter() + Vec2{0, 90};
        m.app().PressAt(from);
        // Twenty small moves cover the distance. The forty that follow stay on one spot so that
        // the drag speed dies away; a release at speed would carry the strip on and the picture
        // nearest at that moment would say nothing.
        for (int i = 1; i <= 20; ++i)
            m.app().MoveTo(from + Vec2{dx * i / 20.f, 0});
        for (int i = 0; i < 40; ++i)
            m.app().MoveTo(from + Vec2{dx, 0});
        m.app().ReleaseAt(from + Vec2{dx, 0});
        // Confirms that the strip was let go below the speed at which snapping begins.
        ASSERT_LE(std::abs(strip->scrollRect->velocity.x), UIAvatarsList::kSnapSpeedLimit);
    }

    // The server has to be declared before the world, whose initializer asks it for its address.
    // Members are built in this order and destroyed in reverse.
    ScriptedServer server;
    MenusWorld m{server.BaseUrl()};
    UIPickAvatarPanel* picker = nullptr;
};

TEST_F(AvatarPickerTest, AFemalePlayerSeesHerStripCentredOnHerFace) {
    m.player().playerGender = GENDER::FEMALE;
    m.player().playerAvatar = 5;
    Open();
    UIAvatarsList* female = Strip(false);
    EXPECT_TRUE(female->isActive);
    EXPECT_FALSE(Strip(true)->isActive);
    EXPECT_FLOAT_EQ(Strip(true)->canvasGroup->alpha, 0);
    const UIAvatar* centred = Nearest(female);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->avatar.id, 5);
    EXPECT_FLOAT_EQ(centred->Scale(), 1);
    EXPECT_FLOAT_EQ(centred->canvasGroup->alpha, 1);
    // The neighbours, a picture's spacing away, at the smallest size and opacity.
    for (auto& ref : female->uiAvatars)
        if (ref->avatar.id == 4 || ref->avatar.id == 6) {
            EXPECT_NEAR(ref->Scale(), 0.7f, 1e-4);
            EXPECT_NEAR(ref->canvasGroup->alpha, 0.5f, 1e-4);
        }
    // Each button carries two pictures, one for each state, and the choice shows in their opacity:
    // the male button shows its deselected picture and the female one its selected picture.
    EXPECT_FLOAT_EQ(GenderButton(true)->deselectedImage->color.a, 1);
    EXPECT_FLOAT_EQ(GenderButton(true)->selectedImage->color.a, 0);
    EXPECT_FLOAT_EQ(GenderButton(false)->selectedImage->color.a, 1);
}

TEST_F(AvatarPickerTest, AReleaseBetweenTwoPicturesGlidesToTheNearerAndStops) {
    Open();
    UIAvatarsList* male = Strip(true);
    // The strip is not reset between rounds, so each drag starts where the last one snapped.
    for (float dx : {-90.f, -150.f, -500.f}) {
        SCOPED_TRACE(dx);
        SlideAndRelease(male, dx);
        // Noted before the glide begins, so the later check proves that the strip went to this
        // picture and not just to some picture.
        const UIAvatar* target = Nearest(male);
        // The distance is signed, hence the square. A release already within one unit of a picture
        // would leave no glide to test.
        ASSERT_GE(male->NearestDistance() * male->NearestDistance(), 1.f) << "released between two";
        m.Advance(2);
        EXPECT_LT(std::abs(male->NearestDistance()), 1.f);
        EXPECT_EQ(Nearest(male), target) << "the nearer one at the release";
        const Vec2 before = male->contentTransform->rect().anchoredPosition;
        m.Advance(1);
        // Exact equality is intended: once settled, the strip may not creep at all.
        EXPECT_EQ(male->contentTransform->rect().anchoredPosition, before) << "and stays";
    }
    ASSERT_NE(Nearest(male), nullptr);
    EXPECT_NE(Nearest(male)->avatar.id, 0) << "the strip moved";
}

// With a mouse the side pictures are what a player clicks: a tap brings the picture
// to the centre, where OK takes it; a press on the way stops the glide.
TEST_F(AvatarPickerTest, ATappedSidePictureGlidesToTheCentreAndOkTakesIt) {
    m.player().playerGender = GENDER::MALE;
    m.player().playerAvatar = 3;
    Open();
    UIAvatarsList* male = Strip(true);
    // Pressed and let go at the picture's centre, through the real raycast.
    auto tap = [&](int id) {
        // Gives false when the strip has no picture with that id, so the ASSERT around the call
        // catches a wrong id before any waiting.
        for (auto& ref : male->uiAvatars)
            if (ref->avatar.id == id) {
                m.app().TapAt(ref->node()->WorldCenter());
                return true;
            }
        return false;
    };
    // A neighbour, back, and the other neighbour.
    for (int id : {4, 3, 2}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(tap(id));
        m.Advance(1.5);
        EXPECT_LT(std::abs(male->NearestDistance()), 1.f);
        EXPECT_EQ(Nearest(male)->avatar.id, id);
    }
    // A tap, then a press before the glide ends: the strip is the player's again.
    ASSERT_TRUE(tap(3));
    // Short enough that the glide is still on its way when the press lands; the full glide gets
    // 1.5 seconds elsewhere in this test.
    m.Advance(0.05);
    const Vec2 held = male->node()->WorldCenter() + Vec2{0, 90};
    m.app().PressAt(held);
    // Read after the press, so the comparison half a second later shows that the held strip stands
    // still.
    const float x = male->contentTransform->rect().anchoredPosition.x;
    m.Advance(0.5);
    EXPECT_FLOAT_EQ(male->contentTransform->rect().anchoredPosition.x, x);
    m.app().ReleaseAt(held);
    m.Advance(1.5);
    EXPECT_LT(std::abs(male->NearestDistance()), 1.f) << "released: the usual snap";

    ASSERT_TRUE(tap(4));
    m.Advance(1.5);
    ASSERT_TRUE(m.Tap("UI_PickAvatarPanel/Card/OkButton"));
    // The saved face is the one brought to the centre by the tap, no longer the 3 the player
    // started with.
    EXPECT_EQ(m.player().playerAvatar, 4);
}

TEST_F(AvatarPickerTest, SwitchingGenderAndOkTakesTheCentreOfTheNewStripAndSavesLocally) {
    LogCapture log;
    m.player().playerGender = GENDER::MALE;
    m.player().playerAvatar = 3;
    Open();
    ASSERT_TRUE(m.Tap("UI_PickAvatarPanel/Card/FemaleButton"));
    // Gives the switch time to finish before the new strip is read.
    m.Advance(0.4);
    EXPECT_TRUE(Strip(false)->isActive);
    // Read before OK, because OK closes the panel and the strip goes with it. The id is taken from
    // the strip and not assumed, as the player's old face belonged to the other gender.
    const int centred = Nearest(Strip(false))->avatar.id;
    int changed = 0;
    Subscription s = ProfileEvents::OnProfileChanged.Subscribe([&] { ++changed; });
    ASSERT_TRUE(m.Tap("UI_PickAvatarPanel/Card/OkButton"));
    EXPECT_EQ(m.player().playerGender, GENDER::FEMALE);
    EXPECT_EQ(m.player().playerAvatar, centred);
    EXPECT_EQ(log.Count("Avatar chosen: female " + std::to_string(centred)), 1);
    // Gender and face are stored together and listeners hear of it once, not once for each value.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(Files::Exists(m.w.dir.path() / "userPreferences.dat")) << "saved";
    // Draining first gives a request time to arrive. Without it, the zero below could simply mean
    // that the check came too early.
    m.w.Drain(1);
    EXPECT_EQ(server.SeenCount(), 0) << "not logged in: nothing goes to the server";
    m.Advance(0.6);
    // The panel is gone 0.6 seconds after OK, so nothing may be read through picker or its strips
    // from here on.
    EXPECT_EQ(m.app().TryFind("Screen/UI_PickAvatarPanel"), nullptr);
}

TEST_F(AvatarPickerTest, LoggedInTheNewFaceGoesToTheServer) {
    // Setting the flag is enough to stand in for a login; no login request is made.
    m.w.globals->serverLoggedIn = true;
    Open();
    SlideAndRelease(Strip(true), -220);
    // Lets the snap finish, so that the picture read next is the one OK will take.
    m.Advance(2);
    const int centred = Nearest(Strip(true))->avatar.id;
    ASSERT_TRUE(m.Tap("UI_PickAvatarPanel/Card/OkButton"));
    // The request has to have reached the server before its list is read.
    ASSERT_TRUE(m.w.Drain());
    // The loop checks only requests whose t is 6 and would pass without a word if there were none.
    // This flag makes a missing request fail the test.
    bool sent = false;
    for (const SeenRequest& seen : server.Seen())
        if (seen.t == 6) {
            sent = true;
            EXPECT_NE(seen.body.find("\"avatar\":" + std::to_string(centred)), std::string::npos)
                << seen.body;
            EXPECT_NE(seen.body.find("\"gender\":1"), std::string::npos) << seen.body;
        }
    EXPECT_TRUE(sent);
    EXPECT_EQ(m.player().playerAvatar, centred);
}

}  // namespace
}  // namespace velmora::test
