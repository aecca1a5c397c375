// WAV files written and read back, clip folders, and the headless output device.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

TEST(Wav, SixteenBitRoundTripKeepsRateChannelsAndSamples) {
    testsupport::TempDir dir;
    for (int channels : {1, 2}) {
        std::vector<float> s;
        // Runs from -1.0 to 1.0 in steps of 0.1 and then repeats, so both ends of the 16-bit range
        // are covered. In stereo, neighbouring samples belong to different channels, which would
        // expose a swap.
        for (int i = 0; i < 200 * channels; ++i) s.push_back(float(i % 21 - 10) / 10.0f);
        auto made = MakeClip("tone", 22050, channels, s);
        ASSERT_TRUE(made.clip);
        const std::string path = (dir / ("tone" + std::to_string(channels) + ".wav")).string();
        ASSERT_TRUE(WriteWav16(*made.clip, path));
        auto back = LoadWav(path);
        ASSERT_TRUE(back.clip) << back.error;
        // The loaded name comes from the file name without its extension: the clip was made as
        // "tone" but comes back as "tone1" or "tone2".
        EXPECT_EQ(back.clip->name, "tone" + std::to_string(channels));
        EXPECT_EQ(back.clip->sampleRate, 22050);
        EXPECT_EQ(back.clip->channels, channels);
        ASSERT_EQ(back.clip->samples.size(), s.size());
        // 1 / 16000 is about two steps of a 16-bit sample, which leaves room for rounding in both
        // directions.
        for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(back.clip->samples[i], s[i], 1.0 / 16000) << i;
    }
}

TEST(Wav, BrokenFilesAreErrorsAndFoldersSkipThem) {
    testsupport::TempDir dir;
    // Carries the RIFF and WAVE markers but no usable chunks, so the loader has to look past the
    // header to reject it.
    std::ofstream(dir / "broken.wav") << "RIFF????WAVEnot really";
    std::ofstream(dir / "notes.txt") << "ignored";
    auto good = MakeClip("good", 8000, 1, std::vector<float>(80, 0.25f));
    ASSERT_TRUE(WriteWav16(*good.clip, (dir / "good.wav").string()));
    EXPECT_FALSE(LoadWav((dir / "broken.wav").string()).clip);
    EXPECT_FALSE(LoadWav((dir / "missing.wav").string()).clip);
    std::vector<std::string> errors;
    auto clips = LoadClipFolder(dir.Path().string(), &errors);
    EXPECT_EQ(clips.size(), 1u);
    EXPECT_TRUE(clips.count("good"));
    // The single error belongs to broken.wav. The text file is passed over without being reported.
    EXPECT_EQ(errors.size(), 1u);
}

TEST(Device, HeadlessDeviceOpensOnTheDummyDriverAndFollowsItsRate) {
    // The final 0 keeps a driver already set in the environment. This has to run before Open,
    // which picks the driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioMixer mixer(44100);
    auto dev = AudioDevice::Open(mixer, 48000, 512);
    ASSERT_TRUE(dev.device) << dev.error;
    EXPECT_FALSE(dev.device->DriverName().empty());
    EXPECT_GT(dev.device->SampleRate(), 0);
    // The mixer starts at 44100 and the device is asked for 48000, but the rate that counts is the
    // one the device really got, so no fixed number is expected.
    EXPECT_EQ(mixer.OutputRate(), dev.device->SampleRate());
    // Driving sources while the device mixes on its own thread must be safe.
    auto src = mixer.CreateSource();
    src->SetClip(MakeClip("x", 48000, 1, std::vector<float>(480, 0.1f)).clip);
    // Nothing checks the sound itself. The loop restarts the source 200 times with volumes 0 to
    // 0.9 and pitches 1 to 3 while the device may be mixing.
    for (int i = 0; i < 200; ++i) {
        src->SetVolume(float(i % 10) / 10);
        src->SetPitch(1 + float(i % 3));
        src->Play();
    }
    dev.device->SetPaused(true);
    // Ends the device while the mixer and the source it reads from still exist.
    dev.device.reset();
    SUCCEED();
}

} // namespace
