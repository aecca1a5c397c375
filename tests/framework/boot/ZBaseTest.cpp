/*
 * Drives the static bootstrap class through quality level, state pointers, opening link, quitting
 * and early start-up. The state it touches is process-wide, so the fixture clears it on both sides
 * of a test and no case sees what another left. Asynchronous cases start a task, pump until it
 * completes and only then check the effects, while checks made before pumping prove that something
 * happens synchronously.
 */
#include "framework/boot/ZBase.h"

#include "engine/core/Application.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/analytics/BranchService.h"
#include "framework/base/IdentitySettings.h"
#include "framework/device/GeoLocationUtils.h"
#include "tests/framework/boot/StartupTestSupport.h"

namespace {

using namespace Zantic::Zanlib;

class ZBaseTest : public startuptest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        ZBase::ResetForTests();
        engine::Application::ClearQuitRequest();
    }
    // Undoes the set-up with the base fixture last, since the base went up first.
    void TearDown() override {
        engine::Application::ClearQuitRequest();
        ZBase::ResetForTests();
        IdentitySettings::Reset();
        GeoLocationUtils::ResetForTests();
        StartupFixture::TearDown();
    }
};

TEST_F(ZBaseTest, QualityLevelFromTheForcedLevelMinusOne) {
    ZBase::ApplyQualityLevel();
    EXPECT_EQ(ZBase::QualityLevel(), -1);  // neither set: unchanged
    // A forced level counts from one and the quality level from zero, so 3 gives 2.
    infra_->ForceQualityLevel.SetValue(3);
    ZBase::ApplyQualityLevel();
    EXPECT_EQ(ZBase::QualityLevel(), 2);
}

TEST_F(ZBaseTest, ConfAndStateAreNullBeforeTheEssentialEnd) {
    using Typed = TypedZBase<ConfigBase, StateBase>;
    EXPECT_EQ(Typed::Conf(), nullptr);
    EXPECT_EQ(ZBase::RemoteConfigBase, nullptr);
    EXPECT_EQ(ZBase::StateBase, nullptr);
}

TEST_F(ZBaseTest, TheOpeningLinkIsOneVariableForTheBootstrapAndTheDeepLinkService) {
    ZBase::NonDeferredDeepLinkUrl = "solvane://open?ztc_cid=7";
    EXPECT_EQ(BranchService::NonDeferredDeepLinkUrl, "solvane://open?ztc_cid=7");
    // Comparing addresses rules out two strings kept in step, which is why resetting one class
    // also empties the link seen through the other.
    EXPECT_EQ(&ZBase::NonDeferredDeepLinkUrl, &BranchService::NonDeferredDeepLinkUrl);
    ZBase::ResetForTests();
    EXPECT_TRUE(BranchService::NonDeferredDeepLinkUrl.empty());
}

TEST_F(ZBaseTest, QuitSendsCloseFlushesAndQuits) {
    ZanticAnalytics::Info("before.quit");
    engine::Task<void> quitting = ZBase::QuitAsync("settings");
    ASSERT_TRUE(PumpUntil([&] { return quitting.IsCompleted(); }));
    EXPECT_TRUE(engine::Application::QuitRequested());
    EXPECT_EQ(LastData("app.close")["source"], "settings");
}

TEST_F(ZBaseTest, QuitStillQuitsWhenTheFlushFails) {
    // Every request now gets a 500, so the flush cannot succeed, yet the task must end without a
    // fault and still request the quit.
    server_.SetDefault({500, "down"});
    engine::Task<void> quitting = ZBase::QuitAsync("settings");
    ASSERT_TRUE(PumpUntil([&] { return quitting.IsCompleted(); }));
    EXPECT_FALSE(quitting.IsFaulted());
    EXPECT_TRUE(engine::Application::QuitRequested());
}

TEST_F(ZBaseTest, StoredCountryGoesIntoTheCommonBlockAtOnceAndActivationFollows) {
    BeaconSender::ResetForTests();
    IdentitySettings::SetHost("geo", server_.BaseUrl());
    server_.Route("/", {200, R"({"cc":"FR"})"});
    infra_->CountryCode.SetValue(std::string("US"));
    engine::Task<void> init = ZBase::StartAsyncInit();
    // Nothing has been pumped yet, so the stored country must be in place before StartAsyncInit
    // returns.
    EXPECT_EQ(BeaconSender::Commons().country, std::optional<std::string>("US"));
    ASSERT_TRUE(PumpUntil([&] { return init.IsCompleted(); }));
    EXPECT_TRUE(BeaconSender::IsActivated());
    // The background refresh stores the looked-up country for later runs.
    ASSERT_TRUE(PumpUntil([&] { return infra_->CountryCode.Value() == std::optional<std::string>("FR"); }));
}

} // namespace
