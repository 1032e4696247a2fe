/*
 * Plays sounds on SDL_mixer channels and caches each loaded chunk by clip name. The constructor
 * sets the channel layout the rest relies on: indices below loopChannels_ belong to loops, the
 * others form the one-shot group. A loop holds its mixer channel in loops_ until StopLoop, while a
 * one-shot takes a free channel or evicts the oldest. Mute and the game's own pauses are tracked
 * apart, in muted_ and gamePaused_, so that lifting one does not lift the other.
 */
#include "engine/backend/sdl/Audio.h"

#ifdef __linux__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/Resources.h"

namespace velmora {
namespace {
constexpr int kOneShotGroup = 1;

#ifdef __linux__
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// Without a sound card ALSA's library prints its own line for every step of the
// failed open (about ten) before SDL reports the failure we log once. SDL opens the
// library at run time, so we open the same one first and give it a silent error
// handler; it stays loaded for SDL to share.
void QuietAlsa() {
#ifdef __linux__
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa)
            return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&SilentAlsaError);
        return true;
    }();
    (void)done;
#endif
}
}  // namespace

// Both kinds get at least one channel: asking for 1 and 8 gives channels_ = 2 and loopChannels_ =
// clamp(8, 1, 1) = 1. The clamp reads channels_, so that field must stay declared before
// loopChannels_.
SdlAudioDevice::SdlAudioDevice(int channels, int loopChannels)
    : channels_(std::max(2, channels)), loopChannels_(std::clamp(loopChannels, 1, channels_ - 1)) {
    QuietAlsa();
    // ownsSubsystem_ records that audio was started here, so the destructor shuts down only that,
    // even when opening the mixer fails below.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("No sound: ") + SDL_GetError());
            return;
        }
        ownsSubsystem_ = true;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("No sound: ") + Mix_GetError());
        return;
    }
    open_ = true;
    Mix_AllocateChannels(channels_);
    // Reserving keeps Mix_PlayChannel(-1) away from the first loopChannels_ channels. With the
    // defaults, loops use 0 to 7 and the one-shot group is 8 to 31.
    Mix_ReserveChannels(loopChannels_);
    Mix_GroupChannels(loopChannels_, channels_ - 1, kOneShotGroup);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (open_) {
        // Channels stop before their chunks are freed, and the chunks are freed while the mixer is
        // still open.
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks_)
            if (chunk)
                Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    if (ownsSubsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioDevice::Volume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

Mix_Chunk* SdlAudioDevice::Chunk(const AudioClip& clip) {
    if (!open_ || clip.empty())
        return nullptr;
    auto it = chunks_.find(clip.name);
    if (it != chunks_.end())
        return it->second;
    Mix_Chunk* chunk = nullptr;
    auto file = Resources::FindFile(clip.name, {".ogg", ".wav"});
    if (!file) {
        Log::Warning("Sound " + clip.name + ": not found");
    } else if (!(chunk = Mix_LoadWAV(file->c_str()))) {
        Log::Warning("Sound " + clip.name + ": cannot be read (" + Mix_GetError() + ")");
    }
    chunks_.emplace(clip.name, chunk);
    return chunk;
}

void SdlAudioDevice::PlayOneShot(const AudioClip& clip, float volume) {
    // Looked up before the mute check, so a sound asked for while muted is still loaded and
    // cached; it is dropped, not played later.
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk || muted_)
        return;
    int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch < 0) {
        int oldest = Mix_GroupOldest(kOneShotGroup);
        if (oldest < 0)
            return;
        Mix_HaltChannel(oldest);
        ++stats_.cut;
        ch = Mix_PlayChannel(oldest, chunk, 0);
        if (ch < 0)
            return;
    }
    // Set after playing because the channel is known only then; without it the channel would keep
    // the volume of its previous sound.
    Mix_Volume(ch, Volume(volume));
    ++stats_.oneShots;
}

int SdlAudioDevice::MixChannelOfLoop(int loop) const {
    auto it = loops_.find(loop);
    return it == loops_.end() ? -1 : it->second;
}

void SdlAudioDevice::PlayLoop(int channel, const AudioClip& clip, float volume) {
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk)
        return;
    // A loop id that already has a channel keeps it and changes clip there; a new one takes the
    // lowest reserved channel absent from loops_.
    int mix = MixChannelOfLoop(channel);
    if (mix < 0) {
        for (int c = 0; c < loopChannels_ && mix < 0; ++c)
            if (std::none_of(loops_.begin(), loops_.end(), [c](auto& l) { return l.second == c; }))
                mix = c;
        if (mix < 0) {
            ++stats_.refusedLoops;
            Log::Warning("Sound " + clip.name + ": no free loop channel");
            return;
        }
        loops_[channel] = mix;
    }
    gamePaused_.erase(channel);
    Mix_HaltChannel(mix);
    Mix_Volume(mix, Volume(volume));
    Mix_PlayChannel(mix, chunk, -1);
    // Held at its start under mute, until unmuting resumes it with the others.
    if (muted_)
        Mix_Pause(mix);
}

void SdlAudioDevice::SetLoopVolume(int channel, float volume) {
    if (int mix = MixChannelOfLoop(channel); mix >= 0)
        Mix_Volume(mix, Volume(volume));
}

void SdlAudioDevice::StopLoop(int channel) {
    if (int mix = MixChannelOfLoop(channel); mix >= 0)
        Mix_HaltChannel(mix);
    loops_.erase(channel);
    gamePaused_.erase(channel);
}

void SdlAudioDevice::PauseLoop(int channel, bool paused) {
    int mix = MixChannelOfLoop(channel);
    if (mix < 0)
        return;
    if (paused) {
        gamePaused_.insert(channel);
        Mix_Pause(mix);
    } else {
        gamePaused_.erase(channel);
        // Under mute only the bookkeeping changes; SetMuted(false) resumes the loop later because
        // it has left gamePaused_.
        if (!muted_)
            Mix_Resume(mix);
    }
}

void SdlAudioDevice::SetMuted(bool muted) {
    if (muted == muted_)
        return;
    muted_ = muted;
    if (!open_)
        return;
    if (muted) {
        Mix_Pause(-1);
        return;
    }
    // One-shots cut short by the pause are not worth finishing late.
    for (int c = loopChannels_; c < channels_; ++c)
        Mix_HaltChannel(c);
    for (auto& [loop, mix] : loops_)
        if (!gamePaused_.count(loop))
            Mix_Resume(mix);
}

}  // namespace velmora
