/*
 * Works out how loud each sound should be and passes it to the audio device held by the shared
 * mixer. A source multiplies its own volume by the mixer's gain for its group. One-shots get that
 * figure once, while loops keep a channel whose volume Update follows. Without a device, calls do
 * nothing audible and raise no error.
 */
#include "engine/audio/Audio.h"

#include <cmath>

namespace velmora {

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

void AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    auto it = params_.find(parameter);
    if (it == params_.end())
        params_.emplace(std::string(parameter), decibels);
    else
        it->second = decibels;
}

float AudioMixer::GetFloat(std::string_view parameter, float def) const {
    auto it = params_.find(parameter);
    return it == params_.end() ? def : it->second;
}

// 0 dB gives 1 and -20 dB gives 0.1; at -80 dB or below the result is exactly 0, so PlayOneShot
// can skip the sound.
float AudioMixer::DecibelsToLinear(float db) {
    if (db <= -80.f)
        return 0.f;
    return std::pow(10.f, db / 20.f);
}

float AudioMixer::Gain(std::string_view groupParameter) const {
    float g = DecibelsToLinear(GetFloat("MasterVolume"));
    // Master is left out here when it is itself the group, or it would be applied twice.
    if (!groupParameter.empty() && groupParameter != "MasterVolume")
        g *= DecibelsToLinear(GetFloat(groupParameter));
    return g;
}

namespace {
// Numbers start at 1 and are not reused, so a negative channel_ can mean none yet.
int NextChannel() {
    static int next = 1;
    return next++;
}
}  // namespace

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
    auto* dev = AudioMixer::Instance().device();
    if (!dev || c.empty())
        return;
    float v = volume * volumeScale * AudioMixer::Instance().Gain(outputGroup);
    if (v > 0)
        dev->PlayOneShot(c, v);
}

void AudioSource::Play() {
    // A one-shot takes no channel and leaves playing_ alone, so Stop and Update do not affect it.
    if (!loop) {
        PlayOneShot(clip);
        return;
    }
    auto* dev = AudioMixer::Instance().device();
    if (!dev || clip.empty())
        return;
    if (channel_ < 0)
        channel_ = NextChannel();
    // Unlike a one-shot, a loop starts even at gain 0, so that Update can raise it later.
    appliedGain_ = volume * AudioMixer::Instance().Gain(outputGroup);
    dev->PlayLoop(channel_, clip, appliedGain_);
    playing_ = true;
}

void AudioSource::Stop() {
    if (auto* dev = AudioMixer::Instance().device(); dev && channel_ >= 0)
        dev->StopLoop(channel_);
    playing_ = false;
}
// playing_ stays true, so volume changes still reach a paused loop.
void AudioSource::Pause() {
    if (auto* dev = AudioMixer::Instance().device(); dev && channel_ >= 0)
        dev->PauseLoop(channel_, true);
}
void AudioSource::UnPause() {
    if (auto* dev = AudioMixer::Instance().device(); dev && channel_ >= 0)
        dev->PauseLoop(channel_, false);
}

void AudioSource::Awake() {
    if (playOnAwake)
        Play();
}

void AudioSource::Update() {
    if (!playing_ || channel_ < 0)
        return;
    float g = volume * AudioMixer::Instance().Gain(outputGroup);
    // The device is called only when the gain has changed since it was last set.
    if (g != appliedGain_) {
        appliedGain_ = g;
        if (auto* dev = AudioMixer::Instance().device())
            dev->SetLoopVolume(channel_, g);
    }
}

void AudioSource::OnDestroy() {
    // Otherwise the device could keep looping a channel whose source is gone.
    Stop();
}

}  // namespace velmora
