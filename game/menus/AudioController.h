#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"

namespace velmora {

// The mixer parameters, which are also the keys of the stored volumes.
namespace AudioChannels {
inline constexpr std::string_view Master = "MasterVolume";
inline constexpr std::string_view Effects = "EffectsVolume";
inline constexpr std::string_view Music = "MusicVolume";
}  // namespace AudioChannels

// The run's sound: the map's music, the menu jingle, the button click and a small
// pool of effect sources, with the effects and music volumes kept in the settings
// store (0 dB on, -80 dB off) and applied to the mixer. One for the run, on the
// persistent root; it survives scene changes.
class AudioController : public Component {
  public:
    static constexpr const char* kHostName = "(singleton) AudioController";
    static constexpr float kOn = 0;
    static constexpr float kOff = -80;
    static constexpr int kEffectSources = 3;

    static inline const AudioClip kMapMusic{"Sounds/map_music"};
    static inline const AudioClip kJingle{"Sounds/jingle"};
    static inline const AudioClip kButtonClick{"Sounds/button_click"};

    // The controller, created on the persistent root when there is none (null
    // without a world, or while the world quits).
    static AudioController* Instance();
    // The controller if one exists.
    static AudioController* Current();

    WeakRef<AudioSource> gameBGM;
    WeakRef<AudioSource> jingleBGM;
    WeakRef<AudioSource> buttonSound;
    float effectsVolume = 0;
    float musicVolume = 0;
    float masterVolume = 0;
    WeakRef<Node> sourcesParent;

    void ToggleEffectsAudio(bool on);
    void ToggleMusicAudio(bool on);
    bool IsMusicActive() const { return musicVolume == kOn; }
    bool AreEffectsActive() const { return effectsVolume == kOn; }
    void PlayJingle();
    void PlayButtonSound();
    // The map's music: started on the first resume, paused and resumed after.
    void PauseGameMusic();
    void ResumeGameMusic();
    bool IsGameMusicPlaying() const;
    // One shot on the first source of the pool, which then goes to the back of it.
    // The source used (null when the pool is empty).
    AudioSource* Play(const AudioClip& clip);

    const std::vector<WeakRef<AudioSource>>& sources() const { return _sources; }

  protected:
    void Awake() override;

  private:
    void ReadStoredVolumes();
    void Store(std::string_view channel, float decibels);

    std::vector<WeakRef<AudioSource>> _sources;
    bool musicStarted_ = false;
    bool musicPaused_ = false;
};

// On a button: its click plays the controller's click sound, when there is one.
class PlayButtonSound : public Component {
  public:
    void Play();

  protected:
    void Awake() override;
};

}  // namespace velmora
