// HapticSystem: the rate limit outside iOS, the switch feedback and the smooth pulse, as
// recorded by the engine's haptics stand-in.
#include "framework/device/HapticSystem.h"

#include "framework/state/InfraState.h"
#include "tests/support/TempDir.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/PrefsStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::HapticKind;
using Zantic::Zanlib::HapticSystem;
using Zantic::Zanlib::InfraState;

// Replaces the haptic system's clock and platform name with the members now_ and platform_, so a
// test moves time or switches system by assigning to them. The engine records each effect instead
// of playing it.
class HapticFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_ / "prefs").persistent);
        // Created before the component, which reacts to the haptic switch held here.
        infra_ = std::make_unique<InfraState>();
        engine::Haptics::Reset();
        HapticSystem::Now = [this] { return now_; };
        HapticSystem::PlatformName = [this] { return platform_; };
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{std::make_shared<engine::ManualClock>(), 1.0 / 60});
        haptics_ = &engine::SceneObject::Create("Haptics").AddComponent<HapticSystem>();
    }
    void TearDown() override {
        engine_.reset();
        infra_.reset();
        // Both hooks are static and capture this fixture, so leaving them set would let a later
        // call reach a destroyed object.
        HapticSystem::Now = nullptr;
        HapticSystem::PlatformName = nullptr;
        engine::PrefsStore::Main().Close();
        engine::Haptics::Reset();
        engine::Log::SetEchoToStderr(true);
    }
    size_t Played() const { return engine::Haptics::Calls().size(); }

    testsupport::TempDir dir_;
    std::unique_ptr<InfraState> infra_;
    std::unique_ptr<engine::Engine> engine_;
    HapticSystem* haptics_ = nullptr;
    double now_ = 100;
    std::string platform_ = "android";
};

TEST_F(HapticFixture, AndroidDropsTheSecondWithinOneSecond) {
    haptics_->VibrateSuccess();
    now_ += 0.6;
    haptics_->VibrateLight();  // dropped
    now_ += 0.6;               // 1.2 s after the first allowed one
    // Only 0.6 s have passed since the dropped call, yet this one plays. The second is therefore
    // measured from the last effect that was played, and a dropped call does not start it again.
    haptics_->VibrateRigid();
    ASSERT_EQ(Played(), 2u);
    EXPECT_EQ(engine::Haptics::Calls()[0].kind, HapticKind::Success);
    EXPECT_EQ(engine::Haptics::Calls()[1].kind, HapticKind::Rigid);
}

TEST_F(HapticFixture, IosPlaysBoth) {
    platform_ = "ios";
    // Both calls come at the same instant, which the limit would forbid on Android.
    haptics_->VibrateSuccess();
    haptics_->VibrateMedium();
    EXPECT_EQ(Played(), 2u);
}

TEST_F(HapticFixture, SwitchingOnGivesOneHeavyImpactSwitchingOffNothing) {
    infra_->HapticEnabled.SetValue(false);
    EXPECT_FALSE(engine::Haptics::Enabled());
    EXPECT_EQ(Played(), 0u);
    // Moves well clear of the one-second limit, so the feedback for switching on cannot be dropped
    // by it.
    now_ += 5;
    infra_->HapticEnabled.SetValue(true);
    EXPECT_TRUE(engine::Haptics::Enabled());
    ASSERT_EQ(Played(), 1u);
    EXPECT_EQ(engine::Haptics::Calls()[0].kind, HapticKind::Heavy);
}

TEST_F(HapticFixture, SmoothPulseVibratesScaledOnAndroidOnly) {
    // Starts a pulse at time 100 and scales its 0.2 s length by the strength.
    haptics_->Smooth(0.5f);
    ASSERT_EQ(Played(), 1u);
    EXPECT_EQ(engine::Haptics::Calls()[0].kind, HapticKind::Vibrate);
    EXPECT_EQ(engine::Haptics::Calls()[0].milliseconds, 100);  // 0.2 s × 1000 × 0.5
    EXPECT_EQ(haptics_->PulseStart(), 100);
    now_ += 2;
    haptics_->Smooth(1);  // the pulse has run out: it ends, nothing plays
    // A negative start means that no pulse is running. At 102 the one begun at 100 is long over,
    // so the call only clears it, and a further call would be needed to start another.
    EXPECT_LT(haptics_->PulseStart(), 0);
    EXPECT_EQ(Played(), 1u);

    platform_ = "ios";
    now_ += 2;
    haptics_->Smooth(1);
    EXPECT_EQ(Played(), 1u);  // no plain vibration off Android
}

} // namespace
