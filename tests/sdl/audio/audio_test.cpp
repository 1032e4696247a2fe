/*
 * Checks how the SDL audio device shares out SDL_mixer's channels between loops and one-shots, and
 * how it handles muting, unusable clips and the mixer's gain. The fixture points the resource root
 * at a temporary folder holding one long playable WAV and one broken one, then restores the old
 * root. Each test opens a device of its own and compares the device's counters with what SDL_mixer
 * reports for the actual channels. The last test goes the whole way, from an audio source in a
 * scene through the shared mixer to a channel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "engine/backend/sdl/Audio.h"
#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "sdl/SdlTestUtil.h"
#include "support/TestApp.h"

// SDL_mixer on the dummy audio driver: it mixes in real time without a sound card,
// so a long clip is still playing when the checks run.
namespace velmora {
namespace {

// A mono 8-bit WAV of `seconds` of silence.
void WriteWav(const std::filesystem::path& file, int seconds) {
    const std::uint32_t rate = 8000, bytes = rate * seconds;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, so 60 seconds
    // give 36 + 480000 = 480036.
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second equal the sample rate here, as one channel of 8 bits takes one byte per
    // sample.
    u32(rate);
    u16(1);
    u16(8);
    out << "data";
    u32(bytes);
    // 8-bit WAV samples are unsigned, so silence is the midpoint 128, not 0.
    std::string silence(bytes, static_cast<char>(128));
    out.write(silence.data(), silence.size());
}

class SdlAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        test::UseDummyDrivers();
        // Must be read before SetRoot below, or TearDown would put back the temporary folder.
        root_ = Resources::Root();
        std::filesystem::create_directories(dir_.path() / "Sounds");
        WriteWav(dir_.path() / "Sounds" / "long.wav", 60);
        std::ofstream(dir_.path() / "Sounds" / "broken.wav") << "RIFF nonsense";
        Resources::SetRoot(dir_.path());
    }
    void TearDown() override { Resources::SetRoot(root_); }
    test::TempDir dir_;
    std::filesystem::path root_;
};

TEST_F(SdlAudio, AFullMixerCutsTheOldestOneShotAndNeverALoop) {
    SdlAudioDevice audio(32, 8);
    ASSERT_TRUE(audio.open());
    const AudioClip clip{"Sounds/long"};
    audio.PlayLoop(101, clip, 0.5f);
    audio.PlayLoop(102, clip, 0.5f);
    // 32 channels less 8 for loops leave 24: the first 24 shots fill them and the other 16 each
    // cut one.
    for (int i = 0; i < 40; ++i)
        audio.PlayOneShot(clip, 1);
    EXPECT_EQ(audio.stats().oneShots, 40u);
    EXPECT_EQ(audio.stats().cut, 40u - 24u) << "24 one-shot channels";
    for (int loop : {101, 102}) {
        int ch = audio.MixChannelOfLoop(loop);
        ASSERT_GE(ch, 0);
        EXPECT_LT(ch, audio.loopChannels());
        EXPECT_TRUE(Mix_Playing(ch)) << "loops survive a flood of one-shots";
    }
    EXPECT_EQ(Mix_Playing(-1), 24 + 2) << "every one-shot channel and the two loops";
}

TEST_F(SdlAudio, LoopsBeyondTheirChannelsAreRefusedAndStoppingFreesOne) {
    SdlAudioDevice audio(16, 2);
    ASSERT_TRUE(audio.open());
    const AudioClip clip{"Sounds/long"};
    LogCapture log;
    audio.PlayLoop(1, clip, 1);
    audio.PlayLoop(2, clip, 1);
    audio.PlayLoop(3, clip, 1);
    EXPECT_EQ(audio.MixChannelOfLoop(3), -1);
    EXPECT_EQ(audio.stats().refusedLoops, 1u);
    EXPECT_EQ(log.Count("no free loop channel"), 1);
    audio.PlayLoop(1, clip, 1);  // restarting keeps its channel
    EXPECT_EQ(audio.stats().refusedLoops, 1u);
    audio.StopLoop(2);
    audio.PlayLoop(3, clip, 1);
    EXPECT_GE(audio.MixChannelOfLoop(3), 0);
}

TEST_F(SdlAudio, MutingPausesEverythingAndResumesOnlyWhatTheGameHadNotPaused) {
    SdlAudioDevice audio;
    ASSERT_TRUE(audio.open());
    const AudioClip clip{"Sounds/long"};
    audio.PlayLoop(1, clip, 1);
    audio.PlayLoop(2, clip, 1);
    audio.PauseLoop(2, true);
    // Both channel numbers are taken before muting, so the later checks look at the same channels.
    int music = audio.MixChannelOfLoop(1), other = audio.MixChannelOfLoop(2);
    audio.SetMuted(true);
    EXPECT_TRUE(Mix_Paused(music));
    audio.PlayOneShot(clip, 1);
    EXPECT_EQ(audio.stats().oneShots, 0u) << "nothing starts while muted";
    audio.SetMuted(false);
    EXPECT_FALSE(Mix_Paused(music));
    EXPECT_TRUE(Mix_Paused(other)) << "the game's own pause holds";
}

TEST_F(SdlAudio, MissingAndBrokenSoundsAreSilentWithOneLogLineEach) {
    SdlAudioDevice audio;
    ASSERT_TRUE(audio.open());
    LogCapture log;
    // The missing clip is asked for six times, as one-shot and as loop, yet both ways share a
    // single log line.
    for (int i = 0; i < 3; ++i) {
        audio.PlayOneShot({"Sounds/none"}, 1);
        audio.PlayOneShot({"Sounds/broken"}, 1);
        audio.PlayLoop(5, {"Sounds/none"}, 1);
    }
    EXPECT_EQ(log.Count("Sounds/none"), 1);
    EXPECT_EQ(log.Count("Sounds/broken"), 1);
    EXPECT_EQ(audio.stats().oneShots, 0u);
    EXPECT_EQ(audio.MixChannelOfLoop(5), -1);
}

TEST_F(SdlAudio, AudioSourcesPlayThroughTheDeviceWithTheMixersGain) {
    SdlAudioDevice audio;
    ASSERT_TRUE(audio.open());
    test::TestApp app;
    AudioMixer::Instance().SetDevice(&audio);
    AudioMixer::Instance().SetFloat("MusicVolume", -80);
    auto* src = app.root().AddChild("Music")->AddComponent<AudioSource>();
    src->clip = {"Sounds/long"};
    src->loop = true;
    src->outputGroup = "MusicVolume";
    src->Play();
    app.StepFrame();
    int ch = -1;
    // The source picks its own loop id, which the test doesn't know, so ids from 1 are tried until
    // one has a channel.
    for (int loop = 1; loop < 1000 && ch < 0; ++loop)
        ch = audio.MixChannelOfLoop(loop);
    ASSERT_GE(ch, 0);
    // A volume of -1 only queries the channel and leaves it unchanged.
    EXPECT_EQ(Mix_Volume(ch, -1), 0) << "-80 dB is silence";
    AudioMixer::Instance().SetFloat("MusicVolume", 0);
    app.StepFrame();
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
    Destroy(src->node());
    app.StepFrame();
    EXPECT_FALSE(Mix_Playing(ch)) << "a source that goes stops its loop";
    // The mixer outlives this test while the device is a local, so the pointer must be dropped
    // here.
    AudioMixer::Instance().SetDevice(nullptr);
}

}  // namespace
}  // namespace velmora
