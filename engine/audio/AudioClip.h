// AudioClip.h: a decoded sound in memory as float samples (interleaved when stereo), loaded
// from a WAV file or built from samples. Clips are shared, immutable once made.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;            // the file's stem ("orb_complete") or the given name
    int sampleRate = 0;          // frames per second
    int channels = 0;            // 1 or 2
    std::vector<float> samples;  // frames * channels values in [-1, 1]

    size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    // Length in seconds.
    double Length() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0; }
};

// Result of loading a clip.
struct [[nodiscard]] ClipResult {
    std::shared_ptr<const AudioClip> clip;  // null on failure
    std::string error;
};

// A clip from samples; rejects a rate <= 0, a channel count other than 1 or 2, or a partial frame.
ClipResult MakeClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
// Decodes a WAV file (PCM 8/16/32-bit or float, mono or stereo kept as is, more channels
// mixed down to stereo). Named after the file's stem.
ClipResult LoadWav(const std::string& path);
// Every .wav file of a folder by clip name; files that fail go to `errors` (when given).
std::map<std::string, std::shared_ptr<const AudioClip>> LoadClipFolder(const std::string& folder,
                                                                       std::vector<std::string>* errors = nullptr);
// Writes 16-bit PCM WAV (samples clamped); false when the file cannot be written.
[[nodiscard]] bool WriteWav16(const AudioClip& clip, const std::string& path);

} // namespace engine
