// AdminServiceTest.cpp: the opening gesture: the tap pattern, the country and production gate,
// record mode, and the hold that opens the console and sets developer mode.
#include "engine/platform/DeviceInfo.h"
#include "framework/admin/AdminService.h"
#include "framework/device/AppInfo.h"
#include "framework/state/RemoteConfig.h"
#include "tests/framework/admin/AdminTestSupport.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;

// ---- Tap pattern --------------------------------------------------------------------------

TEST(AdminGesture, PatternTable) {
    // A position in screen units and a time in seconds. Each case feeds its taps to a fresh
    // gesture and compares the number of steps reached.
    struct Tap {
        float x, y;
        double t;
    };
    struct Case {
        const char* name;
        std::vector<Tap> taps;
        int steps;
    };
    // Read together, the rows bracket the limits. A move right of 130 counts (110 to 240) while
    // moves of 50 and 100 do not. Gaps of 0.3 s continue the pattern, but one of 1.2 s (0.3 to
    // 1.5) restarts it, with the late tap as the new first step. A finished pattern stays at 4,
    // even after a tap 4.4 s later.
    const std::vector<Case> cases = {
        {"complete", {{100, 500, 0}, {110, 490, 0.3}, {240, 520, 0.6}, {370, 480, 0.9}}, 4},
        {"second tap too far", {{100, 500, 0}, {300, 500, 0.3}}, 1},
        {"third tap outside the band", {{100, 500, 0}, {100, 500, 0.3}, {240, 700, 0.6}}, 2},
        {"third tap not far enough right", {{100, 500, 0}, {100, 500, 0.3}, {150, 500, 0.6}}, 2},
        {"a miss leaves the step", {{100, 500, 0}, {100, 500, 0.3}, {100, 900, 0.5}, {230, 510, 0.7}, {330, 500, 0.9}}, 3},
        {"a pause starts over", {{100, 500, 0}, {100, 500, 0.3}, {240, 500, 1.5}}, 1},
        {"a pause clears the band", {{100, 500, 0}, {100, 500, 0.3}, {400, 100, 1.5}, {410, 110, 1.8}, {550, 100, 2.1}}, 3},
        {"taps after completion are ignored", {{100, 500, 0}, {100, 500, 0.2}, {240, 500, 0.4}, {380, 500, 0.6}, {0, 0, 5}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps add up inside the gesture, so sharing one between cases would carry progress over.
        AdminGesture g;
        for (const Tap& t : c.taps) g.Tap(t.x, t.y, t.t);
        EXPECT_EQ(g.seqCount, c.steps);
        EXPECT_EQ(g.Completed(), c.steps >= AdminGesture::kSteps);
    }
}

// ---- Gate and hold ------------------------------------------------------------------------

namespace {

class AdminServiceTest : public admintest::ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        // These hooks are process-wide and capture this fixture, so TearDown has to empty them
        // before the fixture goes away.
        AdminInput::FingersDown() = [this] { return fingers_; };
        AdminInput::KeyHeld() = [this] { return key_; };
        service_.ResetForTests();
        service_.OnStart();
    }
    void TearDown() override {
        AdminInput::FingersDown() = {};
        AdminInput::KeyHeld() = {};
        // Drops the tap handlers while service_ still exists; a later tap would otherwise reach a
        // destroyed service.
        AdminInput::OnFingerTap().Clear();
        ConsoleFixture::TearDown();
    }
    // Frames of `seconds` each on the manual clock, running the service's per-frame step.
    void Hold(double seconds, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the frame runs, so the first frame only starts the timer.
            // Hold(0.5, 4) therefore measures 1.5 s, not 2 s.
            clock_->Advance(seconds);
            service_.OnFrame();
        }
    }
    void TapPattern() {
        // Two taps on one spot, then two moves of 140 to the right, 0.2 s apart: the shortest
        // sequence that completes the pattern.
        for (auto [x, y] : {std::pair{100.f, 500.f}, {100.f, 500.f}, {240.f, 500.f}, {380.f, 500.f}}) {
            AdminInput::OnFingerTap().Invoke(x, y);
            clock_->Advance(0.2);
        }
    }
    AdminService service_;
    int fingers_ = 0;
    bool key_ = false;
};

} // namespace

TEST_F(AdminServiceTest, DevelopersCountryWithThePatternOpensAfterAHoldAndSetsDeveloperMode) {
    AdminCanvas& c = MakeConsole();
    infra_->CountryCode = std::string("IL");
    key_ = true;
    Hold(1, 5);
    EXPECT_FALSE(c.IsMainPanelActive());  // the gate is shut without the pattern
    // Letting go ends this hold, so its seconds cannot count towards the next one.
    key_ = false;
    TapPattern();
    EXPECT_TRUE(service_.GateOpen());
    fingers_ = 3;
    Hold(0.5, 4);  // 1.5 s since the hold began: not yet
    EXPECT_FALSE(c.IsMainPanelActive());
    fingers_ = 0;
    Hold(0.5, 1);  // released: the timer starts again
    fingers_ = 3;
    Hold(0.5, 4);
    EXPECT_FALSE(c.IsMainPanelActive());
    // Six frames in this hold make 2.5 s, past the 2 s limit. The 1.5 s held before the release
    // did not help, or the console would have opened at the previous check.
    Hold(0.5, 2);
    EXPECT_TRUE(c.IsMainPanelActive());
    EXPECT_TRUE(infra_->ForceDev.Value());
    // EventCount waits for the sends to settle first. One event is expected for the one opening.
    EXPECT_EQ(EventCount("admin.show"), 1u);
}

TEST_F(AdminServiceTest, AnotherCountryNeverOpensWhateverTheTaps) {
    for (const char* country : {"US", "DE", ""}) {
        SCOPED_TRACE(country);
        AdminCanvas& c = MakeConsole();
        infra_->CountryCode = std::string(country);
        TapPattern();
        key_ = true;
        fingers_ = 5;
        // Ten frames of 1 s measure 9 s, far over the limit, so the country alone explains the
        // closed console.
        Hold(1, 10);
        EXPECT_FALSE(c.IsMainPanelActive());
        EXPECT_FALSE(infra_->ForceDev.Value());
        // Each round makes its own console, so the old one is destroyed and flushed before the
        // next is created.
        for (auto& r : objects_) engine::DestroyImmediate(r.Get());
        objects_.clear();
        engine::World::Current().FlushDestroys();
    }
}

TEST_F(AdminServiceTest, RecordModeOpensTheGateWithoutThePattern) {
    AdminCanvas& c = MakeConsole();
    infra_->CountryCode = std::string("IL");
    // No tap is sent in this test; record mode alone stands in for the pattern.
    infra_->RecordMode = true;
    key_ = true;
    Hold(1, 4);  // the hold has lasted 3 s, more than the 2 s needed outside production
    EXPECT_TRUE(c.IsMainPanelActive());
    EXPECT_TRUE(service_.Gesture().Completed());  // a hold counts as the pattern for the run
}

TEST_F(AdminServiceTest, AProductionInstallNeedsADevelopmentBuild) {
    // Works on a copy of the current facts, so only the installer changes. It has to be set before
    // AppInfo::Init for the app to count as a production install.
    engine::DeviceFacts facts = engine::DeviceInfo::Get();
    facts.installerName = "com.android.vending";
    engine::DeviceInfo::Set(facts);
    AppInfo::Init("solvane");
    ASSERT_TRUE(AppInfo::IsProduction());
    // service_ was started in SetUp, before the install became production, so a second service is
    // started under the new facts.
    AdminService production;
    production.OnStart();
    EXPECT_FLOAT_EQ(production.WaitDurationSec(), AdminService::kHoldSecProduction);
    AdminCanvas& c = MakeConsole();
    infra_->CountryCode = std::string("IL");
    infra_->RecordMode = true;
    key_ = true;
    // Hold drives service_ only, hence the separate loop for this one.
    for (int i = 0; i < 10; ++i) {
        clock_->Advance(1);
        production.OnFrame();
    }
    // The expected result follows the build type, so the same test holds in development and
    // release builds.
    EXPECT_EQ(c.IsMainPanelActive(), RemoteConfigBase::IsDevelopmentBuild());
    // The local service ends with this test, before TearDown clears the handlers, so its tap
    // handler is removed here.
    AdminInput::OnFingerTap().Clear();
    // Device facts and app info are process-wide; without the reset later tests would also run as
    // a production install.
    engine::DeviceInfo::Reset();
    AppInfo::ResetForTests();
}
