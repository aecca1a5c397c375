// AudioClip.cpp: WAV decoding through SDL (no audio device needed) and a plain 16-bit writer.
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {

// ---------------------------------------------------------------- making

ClipResult MakeClip(std::string name, int sampleRate, int channels, std::vector<float> samples) {
    if (sampleRate <= 0) return {nullptr, "sample rate must be positive"};
    if (channels != 1 && channels != 2) return {nullptr, "a clip has one or two channels"};
    // Every frame needs one sample per channel: 5 samples in stereo leave a remainder of 1 and are
    // refused, while an empty vector passes.
    if (samples.size() % size_t(channels) != 0) return {nullptr, "partial frame"};
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return {std::move(clip), {}};
}

// ---------------------------------------------------------------- WAV files

ClipResult LoadWav(const std::string& path) {
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buf, &len))
        return {nullptr, "cannot load WAV " + path + ": " + SDL_GetError()};
    // Mono stays mono and anything wider is converted to stereo, the most MakeClip accepts. The
    // rate is passed unchanged on both sides below, so only sample format and channel count can
    // change.
    const int outChannels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, Uint8(outChannels), spec.freq) < 0) {
        SDL_FreeWAV(buf);
        return {nullptr, "cannot convert WAV " + path + ": " + SDL_GetError()};
    }
    // SDL converts in place, so the buffer must hold the data at its largest stage, len_mult times
    // the input, not just the file's bytes.
    std::vector<Uint8> work(size_t(len) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), buf, len);
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = int(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return {nullptr, "cannot convert WAV " + path + ": " + SDL_GetError()};
    // len_cvt is filled in by SDL_ConvertAudio, which is skipped when the file already has the
    // target format; the input length then stands.
    const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(len);
    std::vector<float> samples(bytes / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    // Drops a trailing partial frame, which MakeClip would otherwise refuse: 7 stereo samples
    // become 6.
    samples.resize(samples.size() - samples.size() % size_t(outChannels));
    return MakeClip(std::filesystem::path(path).stem().string(), spec.freq, outChannels, std::move(samples));
}

// Clips are keyed by file name without extension. Subfolders are not entered, and the extension
// match is case-sensitive. A file that fails to load adds an error and the rest still load.
std::map<std::string, std::shared_ptr<const AudioClip>> LoadClipFolder(const std::string& folder,
                                                                       std::vector<std::string>* errors) {
    std::map<std::string, std::shared_ptr<const AudioClip>> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".wav") continue;
        ClipResult r = LoadWav(entry.path().string());
        if (r.clip)
            out[r.clip->name] = r.clip;
        else if (errors)
            errors->push_back(r.error);
    }
    // A folder that cannot be opened gives an empty loop, so the failure shows up only here,
    // beside an empty map.
    if (ec && errors) errors->push_back("cannot list " + folder + ": " + ec.message());
    return out;
}

namespace {

// Writes the low byte first, as WAV requires, whatever the host's byte order: 0x1234 goes out as
// 34 12.
void Put16(std::ofstream& f, uint16_t v) {
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    f.write(b, 2);
}

void Put32(std::ofstream& f, uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    f.write(b, 4);
}

} // namespace

bool WriteWav16(const AudioClip& clip, const std::string& path) {
    if (clip.channels < 1 || clip.sampleRate <= 0) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    const auto dataBytes = uint32_t(clip.samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header counts as 36.
    Put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, uint16_t(clip.channels));
    Put32(f, uint32_t(clip.sampleRate));
    // Bytes per second: 44100 Hz stereo gives 176400. The next field is bytes per frame, here 4.
    Put32(f, uint32_t(clip.sampleRate * clip.channels * 2));
    Put16(f, uint16_t(clip.channels * 2));
    Put16(f, 16);
    f.write("data", 4);
    Put32(f, dataBytes);
    for (float s : clip.samples) {
        // NaN would pass through clamp unchanged and has no integer value to round to, so
        // non-finite samples become silence.
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps both ends within 16 bits: 1.0 gives 32767, -1.0 gives -32767 and
        // 0.5 rounds to 16384.
        Put16(f, uint16_t(int16_t(std::lround(c * 32767.0f))));
    }
    return bool(f);
}

} // namespace engine
