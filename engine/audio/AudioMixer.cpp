// AudioMixer.cpp: groups, sources, the mixing loop (linear-interpolated resampling, gain glides,
// loop fades) and the limiter.
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

using Lock = std::lock_guard<std::mutex>;

// ---------------------------------------------------------------- groups

float MixerGroup::Volume() const { Lock l(mixer_->mutex_); return volume_; }
void MixerGroup::SetVolume(float volume) { Lock l(mixer_->mutex_); volume_ = std::isfinite(volume) ? std::max(volume, 0.0f) : 1.0f; }
bool MixerGroup::Muted() const { Lock l(mixer_->mutex_); return muted_; }
void MixerGroup::SetMuted(bool muted) { Lock l(mixer_->mutex_); muted_ = muted; }

float MixerGroup::GainLocked() const {
    float g = 1;
    for (const MixerGroup* p = this; p; p = p->parent_) {
        if (p->muted_) return 0;
        g *= p->volume_;
    }
    return g;
}

// ---------------------------------------------------------------- sources

std::shared_ptr<const AudioClip> AudioSource::Clip() const { Lock l(mixer_->mutex_); return clip_; }

void AudioSource::BeginTailLocked() {
    if (!playing_ || paused_ || !loop_ || !clip_ || appliedGain_ <= 0) return;
    tailPosition_ = position_;
    tailGain_ = appliedGain_;
    tailFrames_ = mixer_->DeclickFramesLocked();
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    Lock l(mixer_->mutex_);
    tailFrames_ = 0;  // the old clip's fade cannot outlive it
    appliedGain_ = -1;
    clip_ = std::move(clip);
    playing_ = false;
    paused_ = false;
    position_ = 0;
}

MixerGroup* AudioSource::Output() const { Lock l(mixer_->mutex_); return group_; }
void AudioSource::SetOutput(MixerGroup* group) { Lock l(mixer_->mutex_); group_ = group; }
float AudioSource::Volume() const { Lock l(mixer_->mutex_); return volume_; }

void AudioSource::SetVolume(float volume) {
    Lock l(mixer_->mutex_);
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioSource::Pitch() const { Lock l(mixer_->mutex_); return pitch_; }

void AudioSource::SetPitch(float pitch) {
    Lock l(mixer_->mutex_);
    // A non-finite rate would poison the play position for good.
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 16.0f) : 1.0f;
}

bool AudioSource::Loop() const { Lock l(mixer_->mutex_); return loop_; }
void AudioSource::SetLoop(bool loop) { Lock l(mixer_->mutex_); loop_ = loop; }

void AudioSource::Play() {
    Lock l(mixer_->mutex_);
    BeginTailLocked();
    position_ = 0;
    paused_ = false;
    playing_ = clip_ && clip_->Frames() > 0;
}

void AudioSource::Stop() {
    Lock l(mixer_->mutex_);
    BeginTailLocked();
    appliedGain_ = -1;
    playing_ = false;
    paused_ = false;
    position_ = 0;
}

void AudioSource::Pause() { Lock l(mixer_->mutex_); if (playing_) paused_ = true; }
void AudioSource::UnPause() { Lock l(mixer_->mutex_); paused_ = false; }
bool AudioSource::IsPlaying() const { Lock l(mixer_->mutex_); return playing_ && !paused_; }

double AudioSource::Time() const {
    Lock l(mixer_->mutex_);
    return clip_ && clip_->sampleRate > 0 ? position_ / clip_->sampleRate : 0;
}

void AudioSource::SetTime(double seconds) {
    Lock l(mixer_->mutex_);
    if (!clip_ || !std::isfinite(seconds)) return;
    position_ = std::clamp(seconds * clip_->sampleRate, 0.0, double(clip_->Frames()));
}

// ---------------------------------------------------------------- mixer

AudioMixer::AudioMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000) {}
AudioMixer::~AudioMixer() = default;

int AudioMixer::OutputRate() const { Lock l(mutex_); return outputRate_; }
void AudioMixer::SetOutputRate(int rate) { Lock l(mutex_); if (rate > 0) outputRate_ = rate; }
void AudioMixer::SetMasterVolume(float volume) { Lock l(mutex_); master_ = std::isfinite(volume) ? std::max(volume, 0.0f) : 1.0f; }
float AudioMixer::MasterVolume() const { Lock l(mutex_); return master_; }

MixerGroup* AudioMixer::CreateGroup(const std::string& name, MixerGroup* parent) {
    Lock l(mutex_);
    groups_.push_back(std::unique_ptr<MixerGroup>(new MixerGroup(this, name, parent)));
    return groups_.back().get();
}

MixerGroup* AudioMixer::FindGroup(const std::string& name) const {
    Lock l(mutex_);
    for (const auto& g : groups_)
        if (g->name_ == name) return g.get();
    return nullptr;
}

std::shared_ptr<AudioSource> AudioMixer::CreateSource(MixerGroup* group) {
    Lock l(mutex_);
    std::erase_if(sources_, [](const std::shared_ptr<AudioSource>& s) { return s.use_count() == 1; });
    sources_.push_back(std::shared_ptr<AudioSource>(new AudioSource(this, group)));
    return sources_.back();
}

int AudioMixer::PlayingCount() const {
    Lock l(mutex_);
    int n = 0;
    for (const auto& s : sources_) n += s->playing_ && !s->paused_ ? 1 : 0;
    return n;
}

LimiterSettings AudioMixer::Limiter() const { Lock l(mutex_); return limiter_; }

bool AudioMixer::SetLimiter(LimiterSettings settings) {
    if (!(settings.ceiling > 0 && settings.ceiling <= 1) || !(settings.releaseSeconds > 0)) return false;
    Lock l(mutex_);
    limiter_ = settings;
    return true;
}

float AudioMixer::LimiterGain() const { Lock l(mutex_); return limiterGain_; }
int AudioMixer::DeclickFrames() const { Lock l(mutex_); return DeclickFramesLocked(); }
int AudioMixer::DeclickFramesLocked() const { return std::max(1, outputRate_ / 200); }

void AudioMixer::Mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    Lock l(mutex_);
    // Sources nobody holds any more are dropped here (their destructor takes no lock).
    std::erase_if(sources_, [](const std::shared_ptr<AudioSource>& s) { return s.use_count() == 1; });
    for (const auto& s : sources_) {
        if (s->tailFrames_ > 0) MixTail(*s, out, frames);
        if (s->playing_ && !s->paused_) MixSource(*s, out, frames);
    }
    Limit(out, frames);
}

// Instant attack: a frame above the ceiling sets the gain that brings it to the ceiling, so no
// sample ever passes it. The gain is then held while the mix keeps reaching the ceiling (so the
// next peaks of a loud chord are not cut again) and rises back exponentially once it stops.
// Below the ceiling with the gain recovered, the mix passes unchanged.
void AudioMixer::Limit(float* out, int frames) {
    const float ceiling = limiter_.ceiling;
    const float recover = 1.0f - std::exp(-1.0f / (limiter_.releaseSeconds * float(outputRate_)));
    const int holdFrames = outputRate_ / 20;  // 50 ms: longer than a period of any audible tone
    float g = limiterGain_;
    int hold = limiterHold_;
    for (int f = 0; f < frames; ++f) {
        float& l = out[size_t(f) * 2];
        float& r = out[size_t(f) * 2 + 1];
        if (!std::isfinite(l)) l = 0;
        if (!std::isfinite(r)) r = 0;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        if (hold > 0) --hold;
        else if (g < 1) g = std::min(1.0f, g + (1.0f - g) * recover);
        if (peak * g > ceiling) g = ceiling / peak;
        if (g < 1 && peak * g > 0.9f * ceiling) hold = holdFrames;
        l *= g;
        r *= g;
    }
    limiterGain_ = g;
    limiterHold_ = hold;
}

void AudioMixer::MixSource(AudioSource& s, float* out, int frames) {
    const AudioClip* clip = s.clip_.get();
    const size_t n = clip ? clip->Frames() : 0;
    if (n == 0 || clip->sampleRate <= 0) {
        s.playing_ = false;
        return;
    }
    const float target = s.volume_ * master_ * (s.group_ ? s.group_->GainLocked() : 1.0f);
    // A new gain glides from the one last used, by at most full scale per declick time; the
    // first buffer of a play starts at it.
    float gain = s.appliedGain_ < 0 ? target : s.appliedGain_;
    const float glide = (target > gain ? 1.0f : -1.0f) / float(DeclickFramesLocked());
    const double step = double(s.pitch_) * clip->sampleRate / outputRate_;
    const int ch = clip->channels;
    const float* data = clip->samples.data();
    // Sample of channel c at frame i; past the end it wraps when looping, else it is silence.
    auto at = [&](size_t i, int c) -> float {
        if (i >= n) {
            if (!s.loop_) return 0;
            i %= n;
        }
        return data[i * size_t(ch) + size_t(c < ch ? c : 0)];
    };
    for (int f = 0; f < frames; ++f) {
        if (s.position_ >= double(n)) {
            if (!s.loop_) {
                s.playing_ = false;
                s.position_ = 0;
                s.appliedGain_ = -1;
                return;
            }
            s.position_ = std::fmod(s.position_, double(n));
        }
        if (gain != target) gain = glide > 0 ? std::min(target, gain + glide) : std::max(target, gain + glide);
        const auto i0 = size_t(s.position_);
        const auto frac = float(s.position_ - double(i0));
        for (int c = 0; c < 2; ++c) {
            const float a = at(i0, c), b = at(i0 + 1, c);
            out[size_t(f) * 2 + size_t(c)] += gain * (a + (b - a) * frac);
        }
        s.position_ += step;
    }
    s.appliedGain_ = gain;
}

// The fade of a stopped or restarted loop: its old place, played on with the gain falling to 0.
void AudioMixer::MixTail(AudioSource& s, float* out, int frames) {
    const AudioClip* clip = s.clip_.get();
    const size_t n = clip ? clip->Frames() : 0;
    if (n == 0 || clip->sampleRate <= 0) {
        s.tailFrames_ = 0;
        return;
    }
    const double step = double(s.pitch_) * clip->sampleRate / outputRate_;
    const int ch = clip->channels;
    const float* data = clip->samples.data();
    const float fall = s.tailGain_ / float(DeclickFramesLocked());
    for (int f = 0; f < frames && s.tailFrames_ > 0; ++f, --s.tailFrames_) {
        s.tailPosition_ = std::fmod(s.tailPosition_, double(n));
        const auto i0 = size_t(s.tailPosition_);
        const auto i1 = (i0 + 1) % n;
        const auto frac = float(s.tailPosition_ - double(i0));
        s.tailGain_ = std::max(0.0f, s.tailGain_ - fall);
        for (int c = 0; c < 2; ++c) {
            const size_t cc = size_t(c < ch ? c : 0);
            const float a = data[i0 * size_t(ch) + cc], b = data[i1 * size_t(ch) + cc];
            out[size_t(f) * 2 + size_t(c)] += s.tailGain_ * (a + (b - a) * frac);
        }
        s.tailPosition_ += step;
    }
}

} // namespace engine
