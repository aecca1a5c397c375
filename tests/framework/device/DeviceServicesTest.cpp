// The three small device services: share sheet, install referrer, per-OS visibility.
#include "framework/device/AndroidInterop.h"
#include "framework/device/OSSceneObjectSetActive.h"
#include "framework/device/SharingSystem.h"

#include "tests/framework/base/BaseTestSupport.h"
#include "tests/framework/base/RecordingReportSink.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/MobileServices.h"
#include "engine/platform/PrefsStore.h"
#include "framework/state/InfraState.h"
#include "framework/state/StateBase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zantic::Zanlib;

namespace {

// Runs the services on a manual clock with platform facts and mobile services reset on both sides,
// so a test begins on the machine's own platform until PlayOn changes it. Reports are recorded
// from construction on, and the prefs store is opened only by the test that needs it.
class DeviceServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::MobileServices::Reset();
        engine::DeviceInfo::Reset();
        auto clock = std::make_shared<engine::ManualClock>(1.0);
        engine::EngineConfig cfg;
        cfg.clock = clock;
        cfg.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<engine::Engine>(cfg);
    }
    void TearDown() override {
        engine_.reset();
        engine::DeviceInfo::Reset();
        engine::MobileServices::Reset();
        engine::Log::SetEchoToStderr(true);
    }
    // Changes only the platform and keeps the other facts, so code that asks for the platform
    // behaves as on that system.
    void PlayOn(engine::RuntimePlatform p) {
        auto facts = engine::DeviceInfo::Get();
        facts.platform = p;
        engine::DeviceInfo::Set(facts);
    }

    basetest::RecordingReportSink reports_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(DeviceServicesTest, SharingOnDesktopOnlyLogs) {
    basetest::LogRecorder log;
    auto& obj = engine::SceneObject::Create("sharing");
    auto& sharing = obj.AddComponent<SharingSystem>();
    sharing.ShareText("look at my board", "Solvane");
    // Neither a report nor a share request may come from a desktop, so the log line is the one
    // trace of the call.
    EXPECT_TRUE(reports_.Reports().empty());
    EXPECT_TRUE(engine::MobileServices::ShareRequests().empty());
    EXPECT_EQ(log.Find("", "Sharing is not supported on non mobile platforms. text: look at my board").size(), 1u);
}

TEST_F(DeviceServicesTest, SharingOnPhonesSendsTheEventThenOpensTheSheet) {
    for (auto p : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhone}) {
        // Both records are emptied for each platform so that the counts of one below hold for the
        // second round as well.
        engine::MobileServices::Reset();
        reports_.Clear();
        PlayOn(p);
        auto& obj = engine::SceneObject::Create("sharing");
        obj.AddComponent<SharingSystem>().ShareText("board link", "subj");
        const auto reports = reports_.Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].kind, "info");
        EXPECT_EQ(reports[0].name, "sharing.text");
        // The event carries no data, so the shared text itself does not enter the report.
        EXPECT_TRUE(reports[0].data.is_null());
        auto shares = engine::MobileServices::ShareRequests();
        ASSERT_EQ(shares.size(), 1u);
        EXPECT_EQ(shares[0].text, "board link");
        EXPECT_EQ(shares[0].subject, "subj");
    }
}

TEST_F(DeviceServicesTest, InstallReferrerIsStoredAndReported) {
    testsupport::TempDir dir;
    ASSERT_TRUE(engine::PrefsStore::Main().Open(dir.Path()).persistent);
    {
        // A small state tree for this test. The StateBase part is constructed before the Infra
        // member, so the parent passed to it already exists, and the inner block destroys the tree
        // before the store is closed.
        struct Root : StateBase {
            Root() : StateBase("State") {}
            InfraState Infra{this};
        } root;
        auto& obj = engine::SceneObject::Create("interop");
        obj.AddComponent<AndroidInterop>().OnInstallReceived("utm_source=shop&x=1");
        EXPECT_EQ(root.Infra.InstallReferrer.Value(), std::optional<std::string>("utm_source=shop&x=1"));
        // Reading the store directly shows that the value was written through and is not merely
        // held in memory.
        EXPECT_EQ(engine::PrefsStore::Main().GetString("game.install_referrer"), std::optional<std::string>("utm_source=shop&x=1"));
    }
    engine::PrefsStore::Main().Close();
    const auto reports = reports_.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, "info");
    EXPECT_EQ(reports[0].name, "install_referrer");
    // The referrer is reported whole under one key, without being split at its separators.
    EXPECT_EQ(reports[0].data.dump(), R"({"param":"utm_source=shop&x=1"})");
}

// On a phone the object stays visible only if the flag for that very system is set, so Android
// with only the iOS flag hides it. Elsewhere, as in the Linux row, the flags do not matter and it
// stays visible even with both off.
TEST_F(DeviceServicesTest, OsVisibilityTable) {
    struct Case {
        engine::RuntimePlatform platform;
        bool iOS, android, visible;
    };
    const Case cases[] = {
        {engine::RuntimePlatform::Linux, false, false, true},
        {engine::RuntimePlatform::Android, false, false, false},
        {engine::RuntimePlatform::Android, true, false, false},
        {engine::RuntimePlatform::Android, false, true, true},
        {engine::RuntimePlatform::IPhone, false, false, false},
        {engine::RuntimePlatform::IPhone, true, false, true},
        {engine::RuntimePlatform::IPhone, false, true, false},
    };
    for (const auto& c : cases) {
        PlayOn(c.platform);
        // A new object for each row starts out active, so a hidden result cannot come from the row
        // before.
        auto& obj = engine::SceneObject::Create("badge");
        auto& comp = obj.AddComponent<OSSceneObjectSetActive>();
        comp.iOS = c.iOS;
        comp.Android = c.android;
        // Adding the component changes nothing yet. The flags are applied during the first step,
        // which leaves time to set them after AddComponent.
        EXPECT_TRUE(obj.ActiveSelf());
        engine_->Step();
        EXPECT_EQ(obj.ActiveSelf(), c.visible) << int(c.platform) << c.iOS << c.android;
    }
}

} // namespace
