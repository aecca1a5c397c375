// AudioDevice.cpp: SDL audio output; the callback runs on SDL's audio thread.
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include "engine/audio/AudioMixer.h"

namespace engine {

namespace {

// A success takes one reference on SDL's audio subsystem, which the caller must give back with
// SDL_QuitSubSystem.
bool InitAudio(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    error = std::string("SDL audio: ") + SDL_GetError();
    // No usable output: the dummy driver keeps the game's timing without a sound card.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    error += std::string("; dummy: ") + SDL_GetError();
    return false;
}

} // namespace

AudioDeviceResult AudioDevice::Open(AudioMixer& mixer, int sampleRate, int bufferFrames) {
    std::string error;
    if (!InitAudio(error)) return {nullptr, error};
    std::unique_ptr<AudioDevice> dev(new AudioDevice());
    dev->mixer_ = &mixer;
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate > 0 ? sampleRate : 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(bufferFrames > 0 ? bufferFrames : 1024);
    want.callback = &AudioDevice::Callback;
    // SDL keeps this raw address for the callback; the object sits on the heap, so moving the
    // unique_ptr out later does not change it.
    want.userdata = dev.get();
    // Only the frequency may differ from the request; SDL converts format and channels itself, so
    // the callback can count on stereo floats.
    dev->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev->id_ == 0) {
        std::string why = std::string("SDL_OpenAudioDevice: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return {nullptr, why};
    }
    dev->rate_ = have.freq;
    // Devices open paused, so the mixer has the real rate before the first callback; a request for
    // 48000 may come back as 44100.
    mixer.SetOutputRate(have.freq);
    if (const char* d = SDL_GetCurrentAudioDriver()) dev->driver_ = d;
    SDL_PauseAudioDevice(dev->id_, 0);
    return {std::move(dev), {}};
}

AudioDevice::~AudioDevice() {
    // id_ is still 0 when Open failed, and Open has then already released the subsystem.
    if (id_ != 0) {
        SDL_CloseAudioDevice(id_);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioDevice::SetPaused(bool paused) {
    if (id_ != 0) SDL_PauseAudioDevice(id_, paused ? 1 : 0);
}

void AudioDevice::Callback(void* user, unsigned char* stream, int len) {
    auto* self = static_cast<AudioDevice*>(user);
    // len is in bytes: 8192 bytes at 8 per stereo float frame make 1024 frames.
    self->mixer_->Mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

} // namespace engine
