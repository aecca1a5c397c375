// AudioSystem: the draw of volume and pitch (variance, tone steps) with a seeded generator,
// the sound switch, unknown names, and the once-per-install music choice.
#include "framework/device/AudioSystem.h"

#include "framework/state/InfraState.h"
#include "tests/framework/base/BaseTestSupport.h"
#include "tests/framework/base/RecordingReportSink.h"
#include "tests/support/TempDir.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/PrefsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

using Zantic::Zanlib::AudioSystem;
using Zantic::Zanlib::InfraState;
using Zantic::Zanlib::SoundConfig;

// Makes a clip whose samples are constant filler. The tests tell clips apart by name alone.
std::shared_ptr<const engine::AudioClip> Clip(const std::string& name) {
    return engine::MakeClip(name, 8000, 1, std::vector<float>(800, 0.1f)).clip;
}

// Pitch factor for a shift of n semitones: 0 gives 1, and a negative n gives the reciprocal of the
// same shift upwards.
float Semis(int n) { return std::pow(AudioSystem::semitone_base, static_cast<float>(n)); }

// ---- pure maths ---------------------------------------------------------------------------

TEST(AudioSystemMaths, ToneStepTableWithSignAndWrap) {
    // The steps 0 to 7 map to 0, 2, 3, 5, 7, 8, 10 and 12 semitones, and the size of the step
    // wraps after eight. The sign is applied afterwards, so 9 becomes 1 and gives 2, while -9
    // gives -2.
    struct Case { int tone, semis; };
    for (Case c : {Case{0, 0}, {1, 2}, {2, 3}, {3, 5}, {4, 7}, {5, 8}, {6, 10}, {7, 12}, {8, 0}, {9, 2},
                   {-3, -5}, {-7, -12}, {-9, -2}})
        EXPECT_EQ(AudioSystem::FullTonesToSemiTones(c.tone), c.semis) << "tone " << c.tone;
}

TEST(AudioSystemMaths, GivenToneStepOfNineWrapsAndIsLogged) {
    // The recorder has to exist before the draw, or the message about the out-of-range step would
    // be missed.
    basetest::LogRecorder log;
    SoundConfig s;
    s.pitch = 1.5f;
    s.pitchVariance = 0.4f;  // not used: a tone step applies
    std::mt19937 rng(7);
    auto out = AudioSystem::Draw(s, 1, 9, rng);
    // Step 9 wraps to step 1, which is 2 semitones. The pitch below is then exactly 1.5 times that
    // shift, which also shows that the variance was left out.
    EXPECT_EQ(out.semitones, 2);
    EXPECT_FLOAT_EQ(out.pitch, 1.5f * Semis(2));
    EXPECT_EQ(log.Find("", "full_tone exceeds legals values: 9").size(), 1u);
}

// A step passed to Draw wraps into the table instead of being mirrored as FullTonesToSemiTones
// does: -1 becomes 7 and gives 12, -8 becomes 0, and -10 becomes 6 and gives 10.
TEST(AudioSystemMaths, NegativeToneStepStaysInsideTheTable) {
    SoundConfig s;
    std::mt19937 rng(1);
    // -1 is the last step of the table (12 semitones), not a read before its start.
    EXPECT_EQ(AudioSystem::Draw(s, 1, -1, rng).semitones, 12);
    EXPECT_EQ(AudioSystem::Draw(s, 1, -8, rng).semitones, 0);
    EXPECT_EQ(AudioSystem::Draw(s, 1, -10, rng).semitones, 10);
}

TEST(AudioSystemMaths, OffsetBelowGivesLowerPitchWithoutVariance) {
    SoundConfig s;
    s.pitch = 2;
    // The offset, unlike a step passed to Draw, keeps its sign: -3 is 5 semitones down. It also
    // switches the pitch variance off, so all twenty draws must be identical.
    s.fulltones_offset = -3;
    s.pitchVariance = 0.5f;
    std::mt19937 rng(3);
    for (int i = 0; i < 20; ++i) {
        auto out = AudioSystem::Draw(s, 1, std::nullopt, rng);
        EXPECT_EQ(out.semitones, -5);
        EXPECT_FLOAT_EQ(out.pitch, 2 * Semis(-5));
    }
}

// With both flags set, only values from the tone table may appear. A draw of 1, 4, 6, 9 or 11
// would show that the semitone flag had taken over. With 400 draws over eight values, a missing
// one is practically ruled out.
TEST(AudioSystemMaths, FullToneFlagWinsOverSemitoneFlag) {
    SoundConfig s;
    s.PitchRandomFullTones = true;
    s.PitchRandomSemiTones = true;
    std::mt19937 rng(11);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) seen.insert(AudioSystem::Draw(s, 1, std::nullopt, rng).semitones);
    EXPECT_EQ(seen, (std::set<int>{0, 2, 3, 5, 7, 8, 10, 12}));
}

TEST(AudioSystemMaths, RandomSemitonesCoverZeroToEleven) {
    SoundConfig s;
    s.PitchRandomSemiTones = true;
    std::mt19937 rng(5);
    std::set<int> seen;
    for (int i = 0; i < 600; ++i) seen.insert(AudioSystem::Draw(s, 1, std::nullopt, rng).semitones);
    // Twelve distinct values with 0 as the lowest and 11 as the highest mean that each semitone
    // was drawn and that the octave itself, 12, is left out.
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 11);
}

// A variance is the full width of the spread, half on each side. The base volume is 0.8 × 0.5 =
// 0.4, so draws lie between 0.3 and 0.5; the pitch of 1.2 varies between 1.08 and 1.32.
TEST(AudioSystemMaths, VarianceSpreadsEvenlyAroundTheBase) {
    SoundConfig s;
    s.volume = 0.8f;
    s.volumeVariance = 0.5f;  // ×(1 ± 0.25)
    s.pitch = 1.2f;
    s.pitchVariance = 0.2f;   // ×(1 ± 0.1)
    std::mt19937 rng(42);
    float vMin = 10, vMax = 0, pMin = 10, pMax = 0;
    double vSum = 0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        auto out = AudioSystem::Draw(s, 0.5f, std::nullopt, rng);
        vMin = std::min(vMin, out.volume), vMax = std::max(vMax, out.volume);
        pMin = std::min(pMin, out.pitch), pMax = std::max(pMax, out.pitch);
        vSum += out.volume;
    }
    const float v = 0.8f * 0.5f;
    // The small allowance covers float rounding at the exact limits.
    EXPECT_GE(vMin, v * 0.75f - 1e-6f);
    EXPECT_LE(vMax, v * 1.25f + 1e-6f);
    // This band is a fiftieth of the range, so an even spread puts about 40 of the 2000 draws in
    // it. A spread that is too narrow fails here although it passes the limits above.
    EXPECT_LT(vMin, v * 0.76f);  // the draw reaches both ends
    EXPECT_GT(vMax, v * 1.24f);
    // An average close to 0.4 rules out a spread that leans to one side.
    EXPECT_NEAR(vSum / n, v, 0.01);
    EXPECT_GE(pMin, 1.2f * 0.9f - 1e-6f);
    EXPECT_LE(pMax, 1.2f * 1.1f + 1e-6f);
    EXPECT_LT(pMin, 1.2f * 0.91f);
    EXPECT_GT(pMax, 1.2f * 1.09f);
}

// Two generators with one seed must stay in step over 50 draws. Any randomness taken from
// elsewhere, or a differing number of values consumed per draw, would separate them. Exact
// equality is therefore right even for the float volume.
TEST(AudioSystemMaths, SameSeedSameDraws) {
    SoundConfig s;
    s.volumeVariance = 0.3f;
    s.PitchRandomFullTones = true;
    std::mt19937 a(99), b(99);
    for (int i = 0; i < 50; ++i) {
        auto x = AudioSystem::Draw(s, 1, std::nullopt, a);
        auto y = AudioSystem::Draw(s, 1, std::nullopt, b);
        EXPECT_EQ(x.volume, y.volume);
        EXPECT_EQ(x.semitones, y.semitones);
    }
}

TEST(AudioSystemMaths, SoundWithoutClipPicksOneOfItsAlternatives) {
    SoundConfig s;
    // The single clip stays unset, which is what makes Draw choose from this list.
    s.clips = {Clip("a"), Clip("b"), Clip("c")};
    std::mt19937 rng(2);
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) seen.insert(AudioSystem::Draw(s, 1, std::nullopt, rng).clip->name);
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

// ---- the system on a scene object ---------------------------------------------------------

class AudioSystemFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_ / "prefs").persistent);
        // The settings must exist before the audio component, which follows their switches, and
        // they are released only after the engine in TearDown.
        infra_ = std::make_unique<InfraState>();
        engine::EngineConfig config;
        // A manual clock with a fixed frame length keeps real time out of the tests.
        config.clock = std::make_shared<engine::ManualClock>();
        config.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<engine::Engine>(config);
        engine::SceneObject& obj = engine::SceneObject::Create("Audio");
        audio_ = &obj.AddComponent<AudioSystem>();
        SoundConfig hum;
        hum.name = "orb_complete";
        hum.clip = Clip("orb_complete");
        audio_->sounds.push_back(hum);
        audio_->music = {{"pop", Clip("track_pop")}, {"jazz", Clip("track_jazz")}};
        // The sounds and music must be filled in before this call, because it creates the players
        // for the entries present; the tests then reach them through sounds[0].source.
        audio_->BuildPlayers();
        // A fixed seed makes the music choice repeatable.
        audio_->Random().seed(4);
    }
    void TearDown() override {
        engine_.reset();
        infra_.reset();
        engine::PrefsStore::Main().Close();
        engine::Log::SetEchoToStderr(true);
    }

    testsupport::TempDir dir_;
    std::unique_ptr<InfraState> infra_;
    std::unique_ptr<engine::Engine> engine_;
    // Not owned: the component belongs to its scene object, so the pointer must not be used once
    // the engine is gone.
    AudioSystem* audio_ = nullptr;
};

TEST_F(AudioSystemFixture, PlayStartsTheNamedPlayer) {
    // Step 3 of the tone table is 5 semitones, and 0.5 scales the sound's own volume.
    audio_->Play("orb_complete", 3, 0.5f);
    engine::AudioSource* src = audio_->sounds[0].source.get();
    ASSERT_NE(src, nullptr);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Volume(), 0.5f);
    EXPECT_NEAR(src->Pitch(), Semis(5), 1e-5);
    EXPECT_EQ(src->Output(), audio_->SoundsMixerGroup());
}

TEST_F(AudioSystemFixture, SoundsOffPlayNothingButStopStillStops) {
    audio_->Play("orb_complete");
    infra_->AudioEnabled.SetValue(false);
    // Stopping must not be blocked by the switch, or a sound already running could not be silenced
    // once sounds are off.
    audio_->StopAllSounds();
    EXPECT_FALSE(audio_->sounds[0].source->IsPlaying());
    audio_->Play("orb_complete");
    EXPECT_FALSE(audio_->sounds[0].source->IsPlaying());
}

TEST_F(AudioSystemFixture, UnknownNameWarns) {
    basetest::LogRecorder log;
    audio_->Play("no_such_sound");
    EXPECT_EQ(log.Find("warn", "Sound: no_such_sound not found!").size(), 1u);
}

TEST_F(AudioSystemFixture, MusicChosenOnceAndKeptByName) {
    audio_->AutoPlayMusic();
    ASSERT_NE(audio_->ChosenMusic(), nullptr);
    std::string name = audio_->ChosenMusic()->clip->name;
    // What is stored is the clip's name, such as track_pop, and not the entry's own name, pop.
    EXPECT_EQ(infra_->MusicName.Value().value_or(""), name);
    EXPECT_TRUE(audio_->MusicSource()->IsPlaying());
    // A new draw each time would agree by chance in about one of 1024 runs of this loop, so ten
    // matches show that the stored name decides.
    for (int seed = 0; seed < 10; ++seed) {  // a later run keeps the stored track
        audio_->Random().seed(seed);
        audio_->AutoPlayMusic();
        EXPECT_EQ(audio_->ChosenMusic()->clip->name, name);
    }
}

TEST_F(AudioSystemFixture, UnknownStoredTrackIsReplaced) {
    basetest::LogRecorder log;
    // Stands for a track that was stored earlier and is no longer on the list. It must be warned
    // about once and overwritten, or the same warning would return in later runs.
    infra_->MusicName.SetValue(std::string("gone"));
    audio_->AutoPlayMusic();
    EXPECT_EQ(log.Find("warn", "Music: gone not found!").size(), 1u);
    ASSERT_NE(audio_->ChosenMusic(), nullptr);
    EXPECT_NE(infra_->MusicName.Value().value_or(""), "gone");
}

TEST_F(AudioSystemFixture, MusicSwitchPausesAndResumes) {
    audio_->AutoPlayMusic();
    // The player is checked with no frame run in between, so the switch has to act at once.
    infra_->MusicEnabled.SetValue(false);
    EXPECT_FALSE(audio_->MusicSource()->IsPlaying());
    infra_->MusicEnabled.SetValue(true);
    EXPECT_TRUE(audio_->MusicSource()->IsPlaying());
}

TEST_F(AudioSystemFixture, MusicSwitchReportedOnceEachWayPerRun) {
    basetest::RecordingReportSink reports;
    // Runs a few frames before counting, so that reports delivered during a frame are included.
    auto reported = [&] {
        engine_->RunFrames(3);
        return reports.Reports().size();
    };
    audio_->AutoPlayMusic();  // "special.music_ready"
    // Starting the music sends reports of its own, so the later checks count from here and not
    // from zero.
    size_t base = reported();
    EXPECT_GE(base, 1u);
    infra_->MusicEnabled.SetValue(false);
    infra_->MusicEnabled.SetValue(true);
    EXPECT_EQ(reported(), base + 2);  // off, then on
    EXPECT_EQ(reports.Count("special.music_set"), 2u);
    // The same two changes again must add nothing, because each direction is reported only the
    // first time in a run.
    infra_->MusicEnabled.SetValue(false);
    infra_->MusicEnabled.SetValue(true);
    EXPECT_EQ(reported(), base + 2);  // already reported both ways
}

} // namespace
