/*
 * Owns the run's audio sources and the stored sound levels. One component on a named node of the
 * persistent root is found by Current and created by Instance; Awake gives it its child sources
 * and applies the stored levels. After that the toggles change level, mixer and settings together,
 * the music calls steer one looping source, and Play hands one-shot clips round a small pool. The
 * sources are held weakly, so each use checks that its source still exists.
 */
#include "game/menus/AudioController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/Settings.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"

namespace velmora {

AudioController* AudioController::Current() {
    World* world = World::Current();
    if (!world)
        return nullptr;
    Node* host = world->persistentRoot().Find(kHostName);
    return host ? host->GetComponent<AudioController>() : nullptr;
}

AudioController* AudioController::Instance() {
    if (AudioController* current = Current())
        return current;
    World* world = World::Current();
    if (!world || world->quitting())
        return nullptr;
    // The node may be there without the component, so it is looked up again and reused rather than
    // added a second time.
    Node* host = world->persistentRoot().Find(kHostName);
    if (!host)
        host = world->persistentRoot().AddChild(kHostName);
    return host->AddComponent<AudioController>();
}

void AudioController::Awake() {
    Node* host = node();
    auto addSource = [&](const char* name, const AudioClip& clip, std::string_view group,
                         bool loop) {
        // An existing child or source of that name is reused; its clip, group and loop flag are
        // set again either way.
        Node* n = host->Find(name);
        if (!n)
            n = host->AddChild(name);
        auto* source = n->GetComponent<AudioSource>();
        if (!source)
            source = n->AddComponent<AudioSource>();
        source->clip = clip;
        source->outputGroup = std::string(group);
        source->loop = loop;
        return source;
    };
    gameBGM = addSource("GameBGM", kMapMusic, AudioChannels::Music, true);
    jingleBGM = addSource("JingleBGM", kJingle, AudioChannels::Music, false);
    buttonSound = addSource("ButtonSound", kButtonClick, AudioChannels::Effects, false);

    Node* pool = host->Find("Sources");
    if (!pool)
        pool = host->AddChild("Sources");
    sourcesParent = pool;
    for (int i = 0; i < kEffectSources; ++i) {
        Node* n = pool->AddChild("Source_" + std::to_string(i));
        auto* source = n->AddComponent<AudioSource>();
        source->outputGroup = std::string(AudioChannels::Effects);
        _sources.emplace_back(source);
    }
    // Read at once rather than at the first frame: a sound asked for in the frame the
    // controller appears must already be at the stored volume.
    ReadStoredVolumes();
}

namespace {
// A settings file edited by hand may hold anything; the mixer gets a level it can use.
float StoredVolume(std::string_view key) {
    const float db = Settings::GetFloat(key, AudioController::kOn);
    // Tested before the clamp, because NaN compares false with both limits and would pass through
    // it. Finite values are limited: 12 becomes 0 and -200 becomes -80.
    if (!std::isfinite(db))
        return AudioController::kOn;
    return std::clamp(db, AudioController::kOff, AudioController::kOn);
}
}  // namespace

void AudioController::ReadStoredVolumes() {
    effectsVolume = StoredVolume(AudioChannels::Effects);
    musicVolume = StoredVolume(AudioChannels::Music);
    masterVolume = StoredVolume(AudioChannels::Master);
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetFloat(AudioChannels::Effects, effectsVolume);
    mixer.SetFloat(AudioChannels::Music, musicVolume);
    mixer.SetFloat(AudioChannels::Master, 0);
    Log::Info("Audio: music " + std::to_string(std::lround(musicVolume)) + " dB, effects " +
              std::to_string(std::lround(effectsVolume)) + " dB");
}

// Heard at once through the mixer, then written out without waiting for a later save. The channel
// name serves as both mixer parameter and settings key.
void AudioController::Store(std::string_view channel, float decibels) {
    AudioMixer::Instance().SetFloat(channel, decibels);
    Settings::SetFloat(channel, decibels);
    Settings::Flush();
}

void AudioController::ToggleEffectsAudio(bool on) {
    // Only the two end levels are written here. IsMusicActive and AreEffectsActive compare with
    // kOn exactly, so a stored level such as -20 is applied but counts as off.
    effectsVolume = on ? kOn : kOff;
    Store(AudioChannels::Effects, effectsVolume);
}

void AudioController::ToggleMusicAudio(bool on) {
    musicVolume = on ? kOn : kOff;
    Store(AudioChannels::Music, musicVolume);
}

void AudioController::PlayJingle() {
    if (AudioSource* source = jingleBGM.Get())
        source->PlayOneShot(source->clip);
}

void AudioController::PlayButtonSound() {
    if (AudioSource* source = buttonSound.Get())
        source->PlayOneShot(source->clip);
}

void AudioController::PauseGameMusic() {
    AudioSource* source = gameBGM.Get();
    // A pause before the first start is ignored, so the first resume still goes through Play.
    if (!source || !musicStarted_)
        return;
    source->Pause();
    musicPaused_ = true;
}

void AudioController::ResumeGameMusic() {
    AudioSource* source = gameBGM.Get();
    if (!source)
        return;
    // musicStarted_ is set once and stays set: the first call plays the track, later ones only
    // lift the pause.
    if (!musicStarted_) {
        musicStarted_ = true;
        source->Play();
    } else {
        source->UnPause();
    }
    musicPaused_ = false;
}

bool AudioController::IsGameMusicPlaying() const {
    const AudioSource* source = gameBGM.Get();
    return source && musicStarted_ && !musicPaused_ && source->isPlaying();
}

AudioSource* AudioController::Play(const AudioClip& clip) {
    // Sources gone with their nodes leave the pool.
    std::erase_if(_sources, [](const WeakRef<AudioSource>& s) { return !s.Get(); });
    if (_sources.empty())
        return nullptr;
    // Copied before the erase, which would leave a reference to the front element dangling.
    WeakRef<AudioSource> first = _sources.front();
    _sources.erase(_sources.begin());
    // With sources A, B and C, three calls use A, B and C in turn and the fourth comes back to A,
    // so the source used longest ago is taken next.
    _sources.push_back(first);
    first.Get()->PlayOneShot(clip);
    return first.Get();
}

void PlayButtonSound::Awake() {
    if (auto* button = node()->GetComponent<Button>())
        Listen(button->onClick, [this] { Play(); });
}

void PlayButtonSound::Play() {
    // Uses Current rather than Instance, so a click with no controller present is silent and does
    // not create one.
    if (AudioController* audio = AudioController::Current())
        audio->PlayButtonSound();
}

}  // namespace velmora
