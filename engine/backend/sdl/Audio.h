#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/audio/Audio.h"

namespace velmora {

// Sound through SDL_mixer. Channels are split in two: a few reserved for loops
// (music, ambience) and the rest for one-shots. When every one-shot channel is busy
// the oldest one-shot is cut for the new one: the newest sound belongs to what just
// happened on screen. Loops are never cut; a loop beyond the reserved channels is
// refused with a log line. A missing or unreadable sound is logged once and stays
// silent. Without an audio device everything is a quiet no-op.
class SdlAudioDevice : public AudioDevice {
  public:
    explicit SdlAudioDevice(int channels = 32, int loopChannels = 8);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool open() const { return open_; }

    void PlayOneShot(const AudioClip& clip, float volume) override;
    void PlayLoop(int channel, const AudioClip& clip, float volume) override;
    void SetLoopVolume(int channel, float volume) override;
    void StopLoop(int channel) override;
    void PauseLoop(int channel, bool paused) override;
    // Focus loss: silences and pauses everything; unmuting resumes what the game had
    // not paused itself.
    void SetMuted(bool muted) override;

    struct Stats {
        std::size_t oneShots = 0;
        std::size_t cut = 0;  // one-shots stopped early to make room
        std::size_t refusedLoops = 0;
    };
    const Stats& stats() const { return stats_; }
    int channels() const { return channels_; }
    int loopChannels() const { return loopChannels_; }
    // Mixer channel of a loop, or -1.
    int MixChannelOfLoop(int loop) const;
    bool muted() const { return muted_; }

  private:
    Mix_Chunk* Chunk(const AudioClip& clip);
    static int Volume(float v);

    bool open_ = false;
    bool ownsSubsystem_ = false;
    int channels_;
    int loopChannels_;
    bool muted_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, logged
    std::map<int, int> loops_;                            // loop id -> mixer channel
    std::set<int> gamePaused_;                            // loop ids paused by the game
    Stats stats_;
};

}  // namespace velmora
