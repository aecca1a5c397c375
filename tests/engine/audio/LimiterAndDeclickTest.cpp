// The mix stays clean under load: the limiter turns loud sums down without flattening them, and
// gain changes and stopped loops glide instead of stepping.
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr int kRate = 48000;

std::shared_ptr<const AudioClip> Clip(std::vector<float> samples) {
    auto r = MakeClip("test", kRate, 1, std::move(samples));
    EXPECT_TRUE(r.clip) << r.error;
    return r.clip;
}

// A whole number of cycles of a sine, so it loops seamlessly.
std::shared_ptr<const AudioClip> Sine(float freq, float amp, int frames = kRate / 10) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[size_t(i)] = amp * std::sin(2 * std::numbers::pi_v<float> * freq * float(i) / kRate);
    return Clip(std::move(s));
}

std::vector<float> Left(AudioMixer& m, int frames) {
    std::vector<float> out(size_t(frames) * 2);
    m.Mix(out.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[size_t(i)] = out[size_t(i) * 2];
    return left;
}

float MaxStep(const std::vector<float>& v) {
    float step = 0;
    for (size_t i = 1; i < v.size(); ++i) step = std::max(step, std::fabs(v[i] - v[i - 1]));
    return step;
}

// Five orbs humming at full volume: a sum reaching 3.5 times full scale.
TEST(Limiter, ManyLoudSoundsStayUnderTheCeilingWithoutFlatTops) {
    AudioMixer m(kRate);
    std::vector<std::shared_ptr<AudioSource>> hums;
    for (float freq : {220.0f, 330.0f, 440.0f, 550.0f, 660.0f}) {
        hums.push_back(m.CreateSource());
        hums.back()->SetClip(Sine(freq, 0.7f));
        hums.back()->SetLoop(true);
        hums.back()->Play();
    }
    Left(m, kRate / 10);  // the onset: the first rise past the ceiling sets the gain
    const std::vector<float> out = Left(m, kRate);
    const float ceiling = m.Limiter().ceiling;
    int atCeiling = 0, run = 0, longestRun = 0;
    float peak = 0;
    for (float v : out) {
        peak = std::max(peak, std::fabs(v));
        const bool top = std::fabs(v) > ceiling - 1e-4f;
        atCeiling += top ? 1 : 0;
        run = top ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    EXPECT_LE(peak, ceiling + 1e-6f);
    EXPECT_GT(peak, 0.5f * ceiling);  // turned down, not silenced
    // A clamp holds whole stretches of each wave at full scale; the limiter only touches the
    // ceiling at the tips of the peaks.
    EXPECT_LE(longestRun, 4) << "flattened samples";
    EXPECT_LT(atCeiling, kRate / 100);
    EXPECT_LT(m.LimiterGain(), 0.5f);
}

TEST(Limiter, GainRecoversOnceTheLoudPartEnds) {
    AudioMixer m(kRate);
    auto loud = m.CreateSource(), quiet = m.CreateSource();
    loud->SetClip(Clip(std::vector<float>(kRate / 10, 1.0f)));
    loud->SetLoop(true);
    quiet->SetClip(Sine(440, 0.3f));
    quiet->SetLoop(true);
    loud->Play();
    quiet->Play();
    Left(m, kRate / 10);
    EXPECT_LT(m.LimiterGain(), 0.8f);
    loud->Stop();
    Left(m, kRate * 2);
    EXPECT_GT(m.LimiterGain(), 0.999f);
    const std::vector<float> after = Left(m, kRate / 10);
    EXPECT_NEAR(*std::max_element(after.begin(), after.end()), 0.3f, 0.01f);
}

TEST(Limiter, SettingsOutsideTheirRangesAreRefused) {
    AudioMixer m(kRate);
    struct Case {
        float ceiling, release;
        bool ok;
    };
    for (Case c : {Case{0.5f, 0.1f, true}, Case{1.0f, 1.0f, true}, Case{0.0f, 0.1f, false}, Case{1.5f, 0.1f, false},
                   Case{0.9f, 0.0f, false}, Case{NAN, 0.1f, false}, Case{0.9f, NAN, false}}) {
        EXPECT_EQ(m.SetLimiter({c.ceiling, c.release}), c.ok) << c.ceiling << " " << c.release;
    }
    EXPECT_EQ(m.Limiter().ceiling, 1.0f);  // the last accepted
}

TEST(Limiter, NonFiniteSamplesBecomeSilenceNotAStuckGain) {
    AudioMixer m(kRate);
    auto bad = m.CreateSource();
    bad->SetClip(Clip({NAN, INFINITY, 0.5f, 0.5f}));
    bad->Play();
    const std::vector<float> out = Left(m, 4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_NEAR(out[3], 0.5f, 1e-6);
    EXPECT_EQ(m.LimiterGain(), 1.0f);
}

// A hum whose volume follows an orb's fill changes it every frame: steps would buzz.
TEST(Declick, AVolumeChangeGlidesOverAFewMilliseconds) {
    AudioMixer m(kRate);
    auto src = m.CreateSource();
    src->SetClip(Clip(std::vector<float>(256, 0.8f)));
    src->SetLoop(true);
    src->Play();
    EXPECT_NEAR(Left(m, 4)[0], 0.8f, 1e-6);  // a fresh play starts at its volume
    src->SetVolume(0);
    const int glide = m.DeclickFrames();
    EXPECT_EQ(glide, kRate / 200);
    const std::vector<float> out = Left(m, glide + 10);
    EXPECT_GT(out[0], 0.7f);
    EXPECT_LE(MaxStep(out), 0.8f / float(glide) + 1e-5f);
    EXPECT_EQ(out[size_t(glide) + 5], 0.0f);
    EXPECT_EQ(Left(m, 4)[0], 0.0f);  // and stays there exactly
    EXPECT_TRUE(src->IsPlaying());
}

TEST(Declick, AStoppedOrRestartedLoopFadesWhatItPlayed) {
    AudioMixer m(kRate);
    auto src = m.CreateSource();
    src->SetClip(Clip(std::vector<float>(256, 0.8f)));
    src->SetLoop(true);
    src->Play();
    Left(m, 100);
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    const int glide = m.DeclickFrames();
    std::vector<float> out = Left(m, glide + 10);
    EXPECT_GT(out[0], 0.7f);
    EXPECT_LE(MaxStep(out), 0.8f / float(glide) + 1e-5f);
    EXPECT_EQ(out[size_t(glide) + 1], 0.0f);

    // A restart: the old place fades while the new one starts, so the sum never drops or jumps.
    std::vector<float> halves(1024);
    for (size_t i = 0; i < halves.size(); ++i) halves[i] = i < 512 ? 0.5f : -0.5f;
    src->SetClip(Clip(halves));
    src->Play();
    Left(m, 600);  // in the negative half
    src->Play();   // back to the positive half: fade of -0.5 plus the new 0.5
    out = Left(m, glide + 10);
    EXPECT_NEAR(out[0], 0.0f, 0.01f);
    EXPECT_NEAR(out[size_t(glide) + 5], 0.5f, 1e-6);
}

TEST(Declick, OneShotsAndPausesStopAtOnce) {
    AudioMixer m(kRate);
    auto shot = m.CreateSource();
    shot->SetClip(Clip(std::vector<float>(256, 0.8f)));
    shot->Play();
    Left(m, 10);
    shot->Stop();  // a short sound ends on its own envelope; stopping it early cuts it
    EXPECT_EQ(Left(m, 4)[0], 0.0f);
    shot->SetLoop(true);
    shot->Play();
    Left(m, 10);
    shot->Pause();
    EXPECT_EQ(Left(m, 4)[0], 0.0f);
}

} // namespace
