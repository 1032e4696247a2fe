// Options and audio: the stored volumes through the mixer and across a restart, the
// switch's slide, the pool of effect sources, the money counter, the links, the
// button click, the rate-app panel and the overlay's live profile strip.
#include <gtest/gtest.h>

#include "MenusFixture.h"

#include <cmath>
#include "engine/audio/Audio.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "game/game_room/GameEndPermissions.h"
#include "game/menus/AudioController.h"
#include "game/menus/AvatarPicker.h"
#include "game/menus/NickController.h"
#include "game/menus/Options.h"
#include "game/menus/ProfileView.h"
#include "game/menus/Ranking.h"
#include "game/menus/RateApp.h"
#include "game/player_state/PreferencesStore.h"
#include "game/player_state/Wallet.h"

namespace velmora::test {
namespace {

// Starts below Screen, as taps through m expect it. Lookups through m.app() need the full path, so
// Switch puts "Screen/" in front.
constexpr const char* kOptions = "UI_Options/Card/";

// The mixer is shared by the whole process and is given a pointer to device, so the destructor
// takes it out before the members go. m is declared after device and is destroyed first, while the
// device still exists.
class OptionsTest : public ::testing::Test {
  protected:
    OptionsTest() { AudioMixer::Instance().SetDevice(&device); }
    ~OptionsTest() override { AudioMixer::Instance().SetDevice(nullptr); }

    OptionsController* Open() {
        auto* options = Menus::OpenOptions(*m.screen);
        m.Advance(0.7);
        return options;
    }
    ButtonsToogle* Switch(const char* name) {
        return m.app().Get<ButtonsToogle>(std::string("Screen/") + kOptions + name);
    }
    // Plays a restart within one process: the old AudioController goes, the settings are read
    // again, and both channels return to 0, so a level found later was set by the new controller.
    // The node is destroyed at once because Instance() may follow with no frame in between. The
    // player's record in m stays as it is.
    void Restart() {
        // What survives a restart: the settings file and the saved record.
        if (AudioController* audio = AudioController::Current())
            DestroyImmediate(audio->node());
        Settings::Reload();
        AudioMixer::Instance().SetFloat(AudioChannels::Music, 0);
        AudioMixer::Instance().SetFloat(AudioChannels::Effects, 0);
    }

    RecordingAudioDevice device;
    MenusWorld m;
};

TEST_F(OptionsTest, MusicSwitchedOffStaysOffAfterARestart) {
    AudioController* audio = AudioController::Instance();
    audio->ResumeGameMusic();
    ASSERT_EQ(device.loops.size(), 1u);
    EXPECT_EQ(device.loops.begin()->second.clip, "Sounds/map_music");
    EXPECT_GT(device.loops.begin()->second.volume, 0);

    Open();
    EXPECT_TRUE(Switch("MusicToggle")->isActive);
    ASSERT_TRUE(m.Tap(std::string(kOptions) + "MusicToggle"));
    m.Advance(0.5);
    EXPECT_FALSE(m.player().music);
    EXPECT_FLOAT_EQ(AudioMixer::Instance().GetFloat(AudioChannels::Music), -80);
    // -80 has to count as silence and not as a tiny gain: by the decibel rule 10^(-80/20) is
    // 0.0001, which this comparison would not take for 0.
    EXPECT_FLOAT_EQ(device.loops.begin()->second.volume, 0) << "the playing music follows";
    EXPECT_TRUE(audio->AreEffectsActive());

    Restart();
    EXPECT_FLOAT_EQ(Settings::GetFloat("MusicVolume", 0), -80);
    audio = AudioController::Instance();
    EXPECT_FALSE(audio->IsMusicActive());
    EXPECT_FLOAT_EQ(AudioMixer::Instance().GetFloat(AudioChannels::Music), -80);
    EXPECT_FLOAT_EQ(AudioMixer::Instance().GetFloat(AudioChannels::Effects), 0);

    // The switch starts off, from the player's flag...
    ASSERT_TRUE(m.Tap(std::string(kOptions) + "CloseButton"));
    m.Advance(0.7);
    Open();
    ButtonsToogle* music = Switch("MusicToggle");
    EXPECT_FALSE(music->isActive);
    EXPECT_FLOAT_EQ(music->holder->rect().anchoredPosition.x, music->inactivePositionX);
    EXPECT_FLOAT_EQ(music->activeImage->color.a, 0);
    // ...and from the stored volume when the flag was never saved.
    m.player().music = true;
    // The options are closed and opened again because the switch takes its state on opening. Here
    // the flag says on and the stored -80 says off, and off wins.
    ASSERT_TRUE(m.Tap(std::string(kOptions) + "CloseButton"));
    m.Advance(0.7);
    Open();
    EXPECT_FALSE(Switch("MusicToggle")->isActive);
}

TEST_F(OptionsTest, ASecondTapInTheSlideSendsTheKnobBackFromWhereItIs) {
    Open();
    ButtonsToogle* sound = Switch("SoundToggle");
    ASSERT_TRUE(m.Tap(std::string(kOptions) + "SoundToggle"));
    // Short enough to stop inside the slide; the 0.5 used further down is enough to finish it.
    m.Advance(0.05);
    ASSERT_TRUE(sound->Sliding());
    EXPECT_GT(sound->animationId, -1);
    const std::string path = std::string("Screen/") + kOptions + "SoundToggle";
    // Press and release are kept apart so that progress can be read just before the click turns
    // the knob back. Progress is 0 at off and 1 at on: the first tap sent it down from 1, and
    // after the second it climbs again from midway.
    ASSERT_TRUE(m.app().Press(path));
    const float midway = sound->progress;
    ASSERT_GT(midway, 0.f);
    ASSERT_LT(midway, 1.f);
    ASSERT_TRUE(m.app().Release(path));  // the click lands here
    EXPECT_TRUE(sound->isActive);
    EXPECT_NEAR(sound->progress, midway, 1e-4) << "no jump: back from where it was";
    m.app().StepFrame();
    EXPECT_GT(sound->progress, midway);
    EXPECT_LT(sound->progress, 1.f);
    m.Advance(0.5);
    EXPECT_FLOAT_EQ(sound->progress, 1);
    EXPECT_EQ(sound->animationId, -1);
    EXPECT_FLOAT_EQ(sound->holder->rect().anchoredPosition.x, sound->activePositionX);
    EXPECT_TRUE(AudioController::Current()->AreEffectsActive());
}

// Three sources serve five plays in the order 0, 1, 2, 0, 1, so the fourth play returns to the
// first source and the fifth to the second.
TEST_F(OptionsTest, EffectsRotateOverThePool) {
    AudioController* audio = AudioController::Instance();
    ASSERT_EQ(audio->sources().size(), 3u);
    std::vector<AudioSource*> used;
    for (int i = 0; i < 5; ++i)
        used.push_back(audio->Play(AudioClip{"Sounds/hint"}));
    EXPECT_EQ(used[3], used[0]);
    EXPECT_EQ(used[4], used[1]);
    EXPECT_NE(used[0], used[1]);
    EXPECT_NE(used[1], used[2]);
    EXPECT_EQ(device.oneShots.size(), 5u);

    audio->ToggleEffectsAudio(false);
    audio->Play(AudioClip{"Sounds/hint"});
    audio->PlayButtonSound();
    EXPECT_EQ(device.oneShots.size(), 5u) << "effects off: silence";
}

TEST_F(OptionsTest, JingleAndMusicPlayOnTheMusicChannel) {
    AudioController* audio = AudioController::Instance();
    audio->PlayJingle();
    ASSERT_EQ(device.oneShots.size(), 1u);
    EXPECT_EQ(device.oneShots[0].clip, "Sounds/jingle");
    audio->PauseGameMusic();  // nothing started yet: nothing to pause
    EXPECT_TRUE(device.loops.empty());
    audio->ResumeGameMusic();
    EXPECT_TRUE(audio->IsGameMusicPlaying());
    audio->PauseGameMusic();
    EXPECT_FALSE(audio->IsGameMusicPlaying());
    audio->ResumeGameMusic();
    EXPECT_TRUE(audio->IsGameMusicPlaying());
    EXPECT_EQ(device.loops.size(), 1u) << "resumed, not started twice";
    // The jingle is a one-shot like the effects, yet it obeys the music switch.
    audio->ToggleMusicAudio(false);
    audio->PlayJingle();
    EXPECT_EQ(device.oneShots.size(), 1u) << "music off: no jingle either";
}

TEST_F(OptionsTest, StoredVolumesFromAHandEditedFileAreUsable) {
    struct Case {
        float stored;
        float applied;
    };
    // Values from -80 to 0 are kept, -200 is raised to -80 and 30 is cut to 0. NAN needs care of
    // its own, since ordering comparisons with it are false and a plain clamp can let it through;
    // here it ends at 0, as INFINITY does.
    const Case cases[] = {{-80, -80}, {0, 0}, {-200, -80}, {30, 0}, {NAN, 0}, {INFINITY, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The order matters. Restart reloads the settings, so the value is set after it, and the
        // controller is made last because it takes the stored volume over when it is created.
        Restart();
        Settings::SetFloat("MusicVolume", c.stored);
        AudioController* audio = AudioController::Instance();
        EXPECT_FLOAT_EQ(audio->musicVolume, c.applied);
        EXPECT_FLOAT_EQ(AudioMixer::Instance().GetFloat(AudioChannels::Music), c.applied);
    }
}

TEST_F(OptionsTest, EveryButtonClicks) {
    AudioController::Instance();
    Open();
    Menus::OpenRanking(*m.screen);
    Menus::OpenAvatarPicker(*m.screen);
    Menus::ShowNickPanel(*m.screen, true, {});
    Templates::Create(UIRateAppPanel::kTemplate, *m.screen);
    Menus::AddProfileView(*m.screen);
    m.app().StepFrame();
    int buttons = 0;
    for (Button* button : m.screen->GetComponentsInChildren<Button>(true)) {
        ++buttons;
        EXPECT_NE(button->node()->GetComponent<PlayButtonSound>(), nullptr)
            << button->node()->name();
    }
    // Without a lower bound the loop would also pass on a screen where no button was found.
    EXPECT_GT(buttons, 15);
}

TEST_F(OptionsTest, TappedButtonPlaysTheClick) {
    AudioController::Instance();
    Open();
    ASSERT_TRUE(m.Tap(std::string(kOptions) + "SoundToggle"));
    ASSERT_FALSE(device.oneShots.empty());
    // This tap switches the effects off, and with effects off the click is silent, so the click
    // has to be played before the switch takes effect.
    EXPECT_EQ(device.oneShots.back().clip, "Sounds/button_click");
}

TEST_F(OptionsTest, LinksOpenTheirAddressesFromTheSettings) {
    OpenedUrls opened;
    Settings::SetString("storeHost", "store.example");
    Settings::SetString("appPackageId", "org.velmora.game");
    Settings::SetString("otherGameURL", "https://games.example/other");
    m.w.globals->privacyPolicyLink = "https://velmora.example/privacy-policy";
    Open();
    for (const char* button : {"RateButton", "OtherGameButton", "PrivacyButton"})
        ASSERT_TRUE(m.Tap(std::string(kOptions) + button));
    ASSERT_EQ(opened.urls.size(), 3u);
    EXPECT_EQ(opened.urls[0], "https://store.example/store/apps/details?id=org.velmora.game");
    EXPECT_EQ(opened.urls[1], "https://games.example/other");
    EXPECT_EQ(opened.urls[2], "https://velmora.example/privacy-policy");

    // Where the consent form is available, privacy asks for the consent again.
    int asked = 0;
    // The comma expression counts the call and returns true, which tells the options that the
    // consent form has dealt with the tap: the policy page is not opened and the number of links
    // stays at 3.
    OptionsController::askConsentAgain = [&] { return ++asked, true; };
    ASSERT_TRUE(m.Tap(std::string(kOptions) + "PrivacyButton"));
    // The hook is static and refers to the local asked, so it is cleared before the test ends.
    OptionsController::askConsentAgain = {};
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opened.urls.size(), 3u);

    // A settings file is no way to start programs or open local files.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b",
                            "ssh://host", "/usr/bin/xterm"})
        EXPECT_FALSE(UrlOpener::Open(bad)) << bad;
    EXPECT_EQ(opened.urls.size(), 3u);
}

TEST_F(OptionsTest, NickAndFaceButtonsOpenTheirPanels) {
    Open();
    ASSERT_TRUE(m.Tap(std::string(kOptions) + "NickButton"));
    m.Advance(0.5);
    EXPECT_TRUE(m.app().IsActive("Screen/UI_NickPanel/Card/CloseButton"))
        << "with its close button";
    ASSERT_TRUE(m.Tap("UI_NickPanel/Card/CloseButton"));
    m.Advance(0.5);
    ASSERT_TRUE(m.Tap(std::string(kOptions) + "AvatarButton"));
    m.Advance(0.5);
    EXPECT_NE(m.app().TryFind("Screen/UI_PickAvatarPanel"), nullptr);
}

TEST(MoneyView, CroatianAmountsCarryTheEuroSign) {
    MenusWorld hr(RefusedUrl(), "hr");
    EXPECT_EQ(UI_MoneyView::FormatMoney(12500), "12 500 €");
    // The second world is made while the first is still alive; the language set last decides the
    // currency.
    MenusWorld pl(RefusedUrl(), "pl");
    EXPECT_EQ(UI_MoneyView::FormatMoney(12500), "12 500 zł");
    EXPECT_EQ(UI_MoneyView::FormatMoney(-5), "0 zł");
}

TEST(ProfileViewTest, MoneyNickAndFaceFollowTheWalletAndTheRecord) {
    MenusWorld m;
    m.player().money = 900;
    m.player().playerName = "OLA";
    Node* strip = Menus::AddProfileView(*m.screen);
    m.app().StepFrame();
    auto text = [&](const char* child) { return strip->Find(child)->GetComponent<Text>()->text; };
    EXPECT_EQ(text("Money"), "900 $");
    EXPECT_EQ(text("Name"), "OLA");
    // 900 and 1200 make 2100, and the strip shows the sum without a frame in between, so it
    // follows the wallet directly and does not wait for an update.
    Wallet::AddMoney(1200);
    EXPECT_EQ(text("Money"), "2 100 $");
    m.player().playerName = "OLENKA";
    m.player().playerGender = GENDER::FEMALE;
    m.player().playerAvatar = 7;
    // The nick and the face are plain fields, and setting them tells nobody. The event makes the
    // strip read the record again, so it comes after all three are set.
    ProfileEvents::OnProfileChanged.Invoke();
    EXPECT_EQ(text("Name"), "OLENKA");
    EXPECT_EQ(strip->Find("Avatar")->GetComponent<Image>()->picture, "Avatars/female_07");
}

TEST(RateAppPanelTest, RateSavesTheFlagBeforeTheStoreOpensAndCloseLeavesItClear) {
    MenusWorld m;
    m.player().completedGamesNumber = 1;
    bool savedFirst = false;
    // The hook reads the file at the very moment the store would open, so savedFirst is true only
    // if the flag was on disk by then. A flag held just in memory would be lost if the game were
    // ended while the store is in front.
    UrlOpener::Set([&](const std::string&) {
        PreferencesStore store(m.w.dir.path() / "userPreferences.dat", {});
        savedFirst = store.Load(FixedNow()).gameRated;
        return true;
    });
    ASSERT_TRUE(GameEndPermissions::RequestRateAppPanel());
    m.Advance(0.5);
    ASSERT_NE(m.app().TryFind("UI_RateAppPanel"), nullptr);
    ASSERT_TRUE(m.app().Tap("UI_RateAppPanel/Card/RateButton"));
    UrlOpener::Set({});
    EXPECT_TRUE(savedFirst);
    EXPECT_TRUE(m.player().gameRated);
    m.Advance(0.5);
    EXPECT_EQ(m.app().TryFind("UI_RateAppPanel"), nullptr);
    // After 3 games the panel would be due: the same count is accepted below once the flag is
    // cleared. So it is the flag that refuses here.
    m.player().completedGamesNumber = 3;
    EXPECT_FALSE(GameEndPermissions::CanRateAppBeShow()) << "never again";

    m.player().gameRated = false;
    ASSERT_TRUE(GameEndPermissions::RequestRateAppPanel());
    m.Advance(0.5);
    ASSERT_TRUE(m.app().Tap("UI_RateAppPanel/Card/CloseButton"));
    m.Advance(0.5);
    EXPECT_EQ(m.app().TryFind("UI_RateAppPanel"), nullptr);
    EXPECT_FALSE(m.player().gameRated);
    m.player().completedGamesNumber = 5;
    EXPECT_TRUE(GameEndPermissions::CanRateAppBeShow())
        << "offered again after the next qualifying game";
}

}  // namespace
}  // namespace velmora::test
