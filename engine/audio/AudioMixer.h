// AudioMixer.h: sources playing clips into named mixer groups, mixed to stereo float frames.
// The mixer is plain maths on buffers: the audio device calls Mix from its thread, tests call
// it directly. Every setter takes the mixer's lock, so sources are driven from the main thread
// while the device mixes.
//
// Clicks and clipping: a playing source's gain (its volume, its groups', the master) glides to a
// new value over a few milliseconds instead of jumping; a looping source that is stopped or
// restarted fades out what it was playing; and the sum passes a peak limiter that turns the
// whole mix down (instantly on a peak, slowly back) instead of flattening the waves at full
// scale, so many sounds at once stay clean.
//
//   AudioMixer mixer(48000);
//   MixerGroup* sfx = mixer.CreateGroup("Sounds");
//   auto src = mixer.CreateSource(sfx);
//   src->SetClip(clip); src->SetVolume(0.5f); src->SetPitch(1.5f); src->Play();
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioMixer;

// A named bus: its volume and mute apply to every source routed to it and to its child groups.
class MixerGroup {
public:
    const std::string& Name() const { return name_; }
    MixerGroup* Parent() const { return parent_; }
    float Volume() const;
    // Linear gain, clamped at 0 from below.
    void SetVolume(float volume);
    bool Muted() const;
    void SetMuted(bool muted);

private:
    friend class AudioMixer;
    MixerGroup(AudioMixer* mixer, std::string name, MixerGroup* parent)
        : mixer_(mixer), name_(std::move(name)), parent_(parent) {}
    // Product of the gains up the chain, 0 when any group is muted (lock held).
    float GainLocked() const;

    AudioMixer* mixer_;
    std::string name_;
    MixerGroup* parent_;
    float volume_ = 1;
    bool muted_ = false;
};

// A player: one clip at a time, with volume, pitch and looping.
class AudioSource {
public:
    // ---- set-up
    std::shared_ptr<const AudioClip> Clip() const;
    // Changing the clip stops the source.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    MixerGroup* Output() const;
    void SetOutput(MixerGroup* group);
    float Volume() const;
    // Linear gain in [0, 1].
    void SetVolume(float volume);
    float Pitch() const;
    // Playback rate: 2 is an octave up and twice as fast. Clamped to [0, 16]; non-finite is 1.
    void SetPitch(float pitch);
    bool Loop() const;
    void SetLoop(bool loop);

    // ---- transport
    // Starts from the beginning (also when already playing).
    void Play();
    // Stops and rewinds.
    void Stop();
    void Pause();
    void UnPause();
    // Playing and not paused.
    bool IsPlaying() const;
    // Position in seconds of the clip.
    double Time() const;
    void SetTime(double seconds);

private:
    friend class AudioMixer;
    explicit AudioSource(AudioMixer* mixer, MixerGroup* group) : mixer_(mixer), group_(group) {}

    AudioMixer* mixer_;
    MixerGroup* group_;
    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0;  // in clip frames, fractional
    float appliedGain_ = -1;  // gain the last mixed frame used; < 0 before the first
    // The fade of what a looping source played when it was stopped or restarted.
    double tailPosition_ = 0;
    float tailGain_ = 0;
    int tailFrames_ = 0;  // frames of the fade still to mix
    // Starts the fade-out of the current sound (a looping one that is playing; lock held).
    void BeginTailLocked();
};

// The mix's peak limiter: the gain falls at once to keep every sample under the ceiling, holds
// while the mix keeps reaching it, and recovers with the release time.
struct LimiterSettings {
    float ceiling = 0.95f;      // highest output magnitude
    float releaseSeconds = 0.25f; // time to recover most of a reduction
};

class AudioMixer {
public:
    // Output frames per second (stereo).
    explicit AudioMixer(int outputRate = 48000);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int OutputRate() const;
    // The device may settle on another rate; later mixing follows it.
    void SetOutputRate(int rate);
    // Gain applied after every group.
    void SetMasterVolume(float volume);
    float MasterVolume() const;

    // A new group (owned by the mixer); names need not be unique.
    MixerGroup* CreateGroup(const std::string& name, MixerGroup* parent = nullptr);
    // The first group of that name, or null.
    MixerGroup* FindGroup(const std::string& name) const;
    // A new source routed to `group` (null: straight to the master). The mixer drops a source
    // once nothing but itself holds it.
    std::shared_ptr<AudioSource> CreateSource(MixerGroup* group = nullptr);
    // Number of sources currently playing.
    int PlayingCount() const;

    // Adds every playing source into `out` (stereo interleaved, `frames` frames, cleared first)
    // and advances them; the sum goes through the limiter, so no sample exceeds its ceiling.
    void Mix(float* out, int frames);

    // The limiter's settings (a ceiling outside (0, 1] or a non-positive release is refused).
    LimiterSettings Limiter() const;
    [[nodiscard]] bool SetLimiter(LimiterSettings settings);
    // The limiter's gain now (1: no reduction).
    float LimiterGain() const;

    // Frames over which a gain change glides and a stopped loop fades (5 ms).
    int DeclickFrames() const;

private:
    friend class MixerGroup;
    friend class AudioSource;
    void MixSource(AudioSource& s, float* out, int frames);
    void MixTail(AudioSource& s, float* out, int frames);
    void Limit(float* out, int frames);
    int DeclickFramesLocked() const;

    mutable std::mutex mutex_;
    int outputRate_;
    float master_ = 1;
    LimiterSettings limiter_;
    float limiterGain_ = 1;
    int limiterHold_ = 0;  // frames the gain is still held before it recovers
    std::vector<std::unique_ptr<MixerGroup>> groups_;
    std::vector<std::shared_ptr<AudioSource>> sources_;
};

} // namespace engine
