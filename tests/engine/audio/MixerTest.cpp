// Mixing maths on buffers: gains through groups, resampling by pitch and rate, looping, transport.
#include "engine/audio/AudioMixer.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace engine;

namespace {

// EXPECT rather than ASSERT, so a rejected clip prints r.error and the helper still returns a null
// pointer to the calling test. With the default single channel, the number of samples equals the
// number of frames.
std::shared_ptr<const AudioClip> Clip(std::vector<float> samples, int rate = 48000, int channels = 1) {
    auto r = MakeClip("test", rate, channels, std::move(samples));
    EXPECT_TRUE(r.clip) << r.error;
    return r.clip;
}

// Ramp 0, 0.001, 0.002, ...: easy to read a resampled position off the output.
std::shared_ptr<const AudioClip> Ramp(int frames, int rate = 48000) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[size_t(i)] = 0.001f * float(i);
    return Clip(std::move(s), rate);
}

std::vector<float> MixFrames(AudioMixer& m, int frames) {
    // Output is interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 *
    // i + 1. That is why later checks index with a factor of 2.
    std::vector<float> out(size_t(frames) * 2, 99.0f);  // Mix must clear it
    m.Mix(out.data(), frames);
    return out;
}

// ---------------------------------------------------------------- gains

TEST(Mixer, GainIsSourceTimesGroupChainTimesMaster) {
    AudioMixer m(48000);
    MixerGroup* master = m.CreateGroup("Master");
    MixerGroup* sounds = m.CreateGroup("Sounds", master);
    master->SetVolume(0.5f);
    sounds->SetVolume(0.8f);
    m.SetMasterVolume(0.5f);
    auto src = m.CreateSource(sounds);
    // The 64-frame clip loops, so the source cannot run out while the frames of the mute glide are
    // mixed further down.
    src->SetClip(Clip(std::vector<float>(64, 1.0f)));
    src->SetVolume(0.5f);
    src->SetLoop(true);
    src->Play();
    auto out = MixFrames(m, 8);
    // Source 0.5, group Sounds 0.8, its parent group 0.5 and the mixer's own master volume 0.5
    // multiply to 0.1 on both channels.
    for (float v : out) EXPECT_NEAR(v, 0.5f * 0.5f * 0.8f * 0.5f, 1e-6);
    EXPECT_EQ(m.FindGroup("Sounds"), sounds);
    EXPECT_EQ(m.FindGroup("Nope"), nullptr);

    master->SetMuted(true);  // a muted parent silences its children (after the gain's glide)
    // The first block uses up the glide. Without it the next 8 frames would still hold falling
    // values and fail the exact comparison with zero.
    MixFrames(m, m.DeclickFrames());
    for (float v : MixFrames(m, 8)) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(src->IsPlaying());  // muted sources keep their place
}

TEST(Mixer, SourcesSumAndALoudSumIsLimitedToTheCeiling) {
    AudioMixer m;
    auto a = m.CreateSource(), b = m.CreateSource();
    a->SetClip(Clip(std::vector<float>(16, 0.25f)));
    b->SetClip(Clip(std::vector<float>(16, 0.5f)));
    a->Play();
    b->Play();
    // The plain sum 0.25 + 0.5 = 0.75 stays under the ceiling, so no gain reduction may touch it.
    EXPECT_NEAR(MixFrames(m, 4)[0], 0.75f, 1e-6);
    EXPECT_EQ(m.LimiterGain(), 1.0f);  // a sum under the ceiling passes as it is
    b->SetClip(Clip(std::vector<float>(16, 0.9f)));
    b->Play();
    // Now a and the new clip of b add up to 0.25 + 0.9 = 1.15. The very first mixed frame already
    // has to sit at the ceiling, so the limiter may not let a loud start through.
    EXPECT_NEAR(MixFrames(m, 4)[1], m.Limiter().ceiling, 1e-6);
}

TEST(Mixer, MonoFeedsBothChannelsAndStereoKeepsThem) {
    AudioMixer m;
    auto mono = m.CreateSource();
    mono->SetClip(Clip({0.3f, 0.3f}));
    mono->Play();
    auto out = MixFrames(m, 1);
    EXPECT_NEAR(out[0], 0.3f, 1e-6);
    EXPECT_NEAR(out[1], 0.3f, 1e-6);
    // The mono clip has one frame of 0.3 left, which would otherwise add to the stereo readings
    // below.
    mono->Stop();
    auto st = m.CreateSource();
    // Four samples over two channels make two frames of (0.1, -0.2). The differing signs reveal
    // swapped or averaged channels.
    st->SetClip(Clip({0.1f, -0.2f, 0.1f, -0.2f}, 48000, 2));
    st->Play();
    out = MixFrames(m, 1);
    EXPECT_NEAR(out[0], 0.1f, 1e-6);
    EXPECT_NEAR(out[1], -0.2f, 1e-6);
}

// ---------------------------------------------------------------- resampling

struct RateCase {
    float pitch;
    int clipRate;
    double step;  // clip frames per output frame
};

class Resampling : public ::testing::TestWithParam<RateCase> {};

// The step is pitch * clip rate / output rate. Pitch 1.5 on a 22050 Hz clip gives 0.6890625, so
// output frame 10 reads clip position 6.89 and expects about 0.00689. At the largest step, 2, the
// 100 frames reach position 200, well inside the 1000-frame ramp.
TEST_P(Resampling, OutputFrameIReadsTheClipAtIStepsWithInterpolation) {
    AudioMixer m(48000);
    auto src = m.CreateSource();
    src->SetClip(Ramp(1000, GetParam().clipRate));
    src->SetPitch(GetParam().pitch);
    src->Play();
    auto out = MixFrames(m, 100);
    for (int i = 0; i < 100; ++i) EXPECT_NEAR(out[size_t(i) * 2], 0.001 * i * GetParam().step, 1e-5) << "frame " << i;
    // Time counts seconds of the clip, not of the output: at step 2 and 48000 Hz, 100 output
    // frames move it by 200 / 48000 s.
    EXPECT_NEAR(src->Time(), 100 * GetParam().step / GetParam().clipRate, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(PitchAndRate, Resampling,
                         ::testing::Values(RateCase{1, 48000, 1}, RateCase{2, 48000, 2}, RateCase{0.5f, 48000, 0.5},
                                           RateCase{1.059463f, 48000, 1.059463}, RateCase{1, 24000, 0.5},
                                           RateCase{1.5f, 22050, 1.5 * 22050 / 48000.0}));

TEST(Mixer, PitchIsClampedAndNonFiniteFallsBackToOne) {
    AudioMixer m;
    auto src = m.CreateSource();
    src->SetPitch(100);
    EXPECT_EQ(src->Pitch(), 16.0f);
    src->SetPitch(-1);
    EXPECT_EQ(src->Pitch(), 0.0f);
    src->SetPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(src->Pitch(), 1.0f);
    // Infinity counts as non-finite before it counts as too high, so it gives 1 and not the upper
    // limit of 16.
    src->SetPitch(std::numeric_limits<float>::infinity());
    EXPECT_EQ(src->Pitch(), 1.0f);
}

// ---------------------------------------------------------------- looping and transport

TEST(Mixer, LoopingWrapsIncludingBetweenInterpolatedFrames) {
    AudioMixer m;
    auto src = m.CreateSource();
    src->SetClip(Clip({0.1f, 0.2f, 0.3f, 0.4f}));
    src->SetLoop(true);
    src->Play();
    // Ten frames over a clip of four: two full laps and two frames of a third, all inside one Mix
    // call.
    auto out = MixFrames(m, 10);
    const float want[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[size_t(i) * 2], want[i], 1e-6);
    // Half speed: between the last frame and the first, the loop interpolates across the seam.
    src->SetPitch(0.5f);
    src->Stop();  // past the fade of the stopped loop
    MixFrames(m, m.DeclickFrames());
    src->Play();
    out = MixFrames(m, 8);
    // Play starts again at position 0, so at half speed output frame 7 reads position 3.5, halfway
    // between the last sample 0.4 and the wrapped first one 0.1, which is 0.25.
    EXPECT_NEAR(out[7 * 2], (0.4f + 0.1f) / 2, 1e-6);
    EXPECT_TRUE(src->IsPlaying());
}

TEST(Mixer, OneShotStopsAtItsEndAndRewinds) {
    AudioMixer m;
    auto src = m.CreateSource();
    src->SetClip(Clip({0.1f, 0.2f, 0.3f}));
    src->Play();
    EXPECT_EQ(m.PlayingCount(), 1);
    // The clip ends in the middle of this block: frames 0 to 2 carry samples, and 3 to 5 must be
    // silent rather than repeat the last value.
    auto out = MixFrames(m, 6);
    EXPECT_NEAR(out[2 * 2], 0.3f, 1e-6);
    EXPECT_EQ(out[3 * 2], 0.0f);
    EXPECT_EQ(out[5 * 2], 0.0f);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0.0);
    EXPECT_EQ(m.PlayingCount(), 0);
}

TEST(Mixer, PauseHoldsThePlaceStopRewindsPlayRestarts) {
    AudioMixer m;
    auto src = m.CreateSource();
    src->SetClip(Ramp(100));
    src->Play();
    MixFrames(m, 10);
    src->Pause();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(MixFrames(m, 5)[0], 0.0f);
    src->UnPause();
    // The five frames mixed during the pause did not move the source: it goes on at clip frame 10,
    // whose ramp value is 0.010.
    EXPECT_NEAR(MixFrames(m, 1)[0], 0.010f, 1e-6);
    // Play on a source that is already playing starts it over, so the next sample is the ramp's
    // first, 0.
    src->Play();
    EXPECT_NEAR(MixFrames(m, 1)[0], 0.0f, 1e-6);
    // Moves the source away from the start, so that the rewind by Stop shows in Time.
    MixFrames(m, 20);
    src->Stop();
    EXPECT_EQ(src->Time(), 0.0);
    src->SetTime(50.0 / 48000);
    src->UnPause();
    EXPECT_FALSE(src->IsPlaying());  // a stopped source does not resume by un-pausing
    src->SetClip(Ramp(100));
    EXPECT_FALSE(src->IsPlaying());
}

TEST(Mixer, PlayWithoutAClipDoesNothing) {
    AudioMixer m;
    auto src = m.CreateSource();
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    for (float v : MixFrames(m, 4)) EXPECT_EQ(v, 0.0f);
}

TEST(Mixer, SourcesNobodyHoldsAreDropped) {
    AudioMixer m;
    {
        auto src = m.CreateSource();
        // The clip loops and would never end by itself. The source falls silent only because the
        // last handle goes away at the closing brace; the mixer does not keep it alive.
        src->SetClip(Clip(std::vector<float>(10, 0.5f)));
        src->SetLoop(true);
        src->Play();
        EXPECT_EQ(m.PlayingCount(), 1);
    }
    for (float v : MixFrames(m, 4)) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(m.PlayingCount(), 0);
}

TEST(Clip, MakeClipRejectsBadShapes) {
    // In turn: a rate of zero, a channel count of three, and three samples that do not divide into
    // stereo frames.
    EXPECT_FALSE(MakeClip("x", 0, 1, {0.0f}).clip);
    EXPECT_FALSE(MakeClip("x", 48000, 3, {0.0f, 0.0f, 0.0f}).clip);
    EXPECT_FALSE(MakeClip("x", 48000, 2, {0.0f, 0.0f, 0.0f}).clip);
    auto ok = MakeClip("x", 44100, 2, {0.0f, 0.0f, 0.5f, 0.5f});
    ASSERT_TRUE(ok.clip);
    // Frames counts one sample per channel, so four stereo samples are two frames.
    EXPECT_EQ(ok.clip->Frames(), 2u);
    EXPECT_NEAR(ok.clip->Length(), 2.0 / 44100, 1e-12);
}

} // namespace
