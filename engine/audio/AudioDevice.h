// AudioDevice.h: the SDL audio output that pulls stereo float frames from a mixer. When no
// real output can be opened (headless machines, CI) it falls back to SDL's "dummy" driver,
// which consumes frames in real time and plays nothing.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioMixer;
class AudioDevice;

// Result of opening the device.
struct [[nodiscard]] AudioDeviceResult {
    std::unique_ptr<AudioDevice> device;  // null on failure
    std::string error;
};

class AudioDevice {
public:
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output (or the driver named in SDL_AUDIODRIVER) feeding from `mixer`,
    // which must outlive the device. Playback starts at once.
    static AudioDeviceResult Open(AudioMixer& mixer, int sampleRate = 48000, int bufferFrames = 1024);

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& DriverName() const { return driver_; }
    // Frames per second the device settled on (the mixer follows it).
    int SampleRate() const { return rate_; }
    // Pauses or resumes pulling frames.
    void SetPaused(bool paused);

private:
    AudioDevice() = default;
    static void Callback(void* user, unsigned char* stream, int len);

    unsigned int id_ = 0;
    AudioMixer* mixer_ = nullptr;
    std::string driver_;
    int rate_ = 0;
};

} // namespace engine
