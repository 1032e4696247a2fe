#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"

namespace velmora {

// A sound by resource name ("Sounds/tick"). The back-end decides what it is made of.
struct AudioClip {
    std::string name;
    bool operator==(const AudioClip&) const = default;
    bool empty() const { return name.empty(); }
};

// What plays sound. The headless back-end records; the SDL back-end mixes.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // `volume` is linear 0..1 after the mixer's groups are applied.
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
    virtual void PlayLoop(int channel, const AudioClip& clip, float volume) = 0;
    virtual void SetLoopVolume(int channel, float volume) = 0;
    virtual void StopLoop(int channel) = 0;
    virtual void PauseLoop(int channel, bool paused) = 0;
    virtual void SetMuted(bool muted) = 0;  // focus loss
};

// Groups with volume parameters in decibels, as authored ("MasterVolume",
// "EffectsVolume", "MusicVolume"). -80 dB and below is silence.
class AudioMixer {
  public:
    static AudioMixer& Instance();

    void SetFloat(std::string_view parameter, float decibels);
    float GetFloat(std::string_view parameter, float def = 0) const;
    static float DecibelsToLinear(float db);

    AudioDevice* device() const { return device_; }
    void SetDevice(AudioDevice* device) { device_ = device; }

    // Linear gain of a group: the group's parameter times the master parameter.
    float Gain(std::string_view groupParameter) const;

  private:
    std::map<std::string, float, std::less<>> params_;
    AudioDevice* device_ = nullptr;
};

// An audio source on a node: one-shots and a looping clip, routed through a mixer group.
class AudioSource : public Component {
  public:
    AudioClip clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    std::string outputGroup = "EffectsVolume";

    void PlayOneShot(const AudioClip& c, float volumeScale = 1);
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const { return playing_; }

  protected:
    void Awake() override;
    void Update() override;  // follows mixer changes for the loop
    void OnDestroy() override;

  private:
    int channel_ = -1;
    bool playing_ = false;
    float appliedGain_ = -1;
};

// Headless device: remembers what was played, for tests.
class RecordingAudioDevice : public AudioDevice {
  public:
    struct Played {
        std::string clip;
        float volume;
    };
    std::vector<Played> oneShots;
    std::map<int, Played> loops;
    bool muted = false;

    void PlayOneShot(const AudioClip& clip, float volume) override {
        oneShots.push_back({clip.name, volume});
    }
    void PlayLoop(int channel, const AudioClip& clip, float volume) override {
        loops[channel] = {clip.name, volume};
    }
    void SetLoopVolume(int channel, float volume) override { loops[channel].volume = volume; }
    void StopLoop(int channel) override { loops.erase(channel); }
    void PauseLoop(int, bool) override {}
    void SetMuted(bool m) override { muted = m; }
};

}  // namespace velmora
