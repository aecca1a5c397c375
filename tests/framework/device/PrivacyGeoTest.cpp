// PrivacyGeoTest.cpp: the country lookup against the loopback server and the privacy gate's
// settling of the region, over a real prefs store, across simulated runs.
#include "framework/base/IdentitySettings.h"
#include "framework/device/GeoLocationUtils.h"
#include "framework/device/PrivacySystem.h"

#include "engine/core/Log.h"
#include "engine/platform/MobileServices.h"
#include "engine/platform/PrefsStore.h"
#include "tests/framework/base/BaseTestSupport.h"
#include "tests/framework/base/RecordingReportSink.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;
using basetest::Pump;
using basetest::PumpUntil;
using engine::MobileServices;
using testsupport::ScriptedReply;

namespace {

// Joins the country lookup and the privacy gate with real storage and a local server. Runs of the
// app are simulated in one process: NewRun forgets what is held in memory and keeps the store, and
// NextRun also saves and reopens the store.
class PrivacyGeoTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        // The scheduler is emptied before it is used for main-thread work, so that callbacks left
        // by an earlier test cannot run in this one.
        engine::Scheduler::Main().Reset();
        AsyncUtils::InitOnMainThread();
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_ / "prefs").persistent);
        // The lookup goes to the local server under the path that RouteGeo answers, so no real
        // service is contacted.
        IdentitySettings::SetHost("geo", server_.BaseUrl() + "/geo");
        NewRun();
        reports_.Clear();
    }
    void TearDown() override {
        PrivacySystem::ResetForTests();
        GeoLocationUtils::ResetForTests();
        MobileServices::Reset();
        engine::PrefsStore::Main().Close();
        engine::Log::SetEchoToStderr(true);
    }
    // Saves and reopens the store, and forgets everything held in memory: the next run.
    void NextRun() {
        // Saved before closing, so that what the next run reads comes from the file.
        ASSERT_TRUE(engine::PrefsStore::Main().Save().ok);
        engine::PrefsStore::Main().Close();
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_ / "prefs").persistent);
        NewRun();
    }
    // Clears static state only. Values already in the prefs store survive, so a test that calls
    // this twice still sees what its first half stored.
    void NewRun() {
        PrivacySystem::ResetForTests();
        GeoLocationUtils::ResetForTests();
        MobileServices::Reset();
        // No locale country is given by default, because an EEA locale would settle the region by
        // itself and make the results depend on the machine.
        MobileServices::SetLocaleCountry(std::nullopt);
        PrivacySystem::SetHooks({});
    }
    void RouteGeo(const std::string& cc) { server_.Route("/geo", {200, R"({"cc":")" + cc + R"("})"}); }
    // Runs frames until the queued main-thread work (the platform check's answer) has run.
    static void Settle() {
        // Waits for an empty queue, not for a certain value, so it also suits answers that leave
        // the region unsettled.
        PumpUntil([] { return engine::Scheduler::Main().PendingCount() == 0; });
    }
    // The reported events' names; a caught failure as "ex:" + its place.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> out;
        for (auto& r : reports_.Reports()) out.push_back(r.kind == "ex" ? "ex:" + r.name : r.name);
        return out;
    }
    // The data of the first reported event with this name, or none.
    std::optional<nlohmann::ordered_json> Event(const std::string& name) const {
        for (auto& r : reports_.Reports())
            if (r.kind != "ex" && r.name == name) return r.data;
        return std::nullopt;
    }

    testsupport::TempDir dir_;
    testsupport::LoopbackServer server_;
    basetest::LogRecorder log_;
    basetest::RecordingReportSink reports_;
};

// ---- Country lookup ----

TEST_F(PrivacyGeoTest, WebLookupGivesTheCountryAndStoresIt) {
    RouteGeo("DE");
    // Starts the lookup, and the wait below joins it instead of sending a second request, which
    // the request count confirms.
    GeoLocationUtils::RequestValue();
    auto t = GeoLocationUtils::WaitForCountryCode();
    ASSERT_TRUE(Pump(t));
    EXPECT_EQ(t.Result(), "DE");
    EXPECT_EQ(GeoLocationUtils::CountryCode(), "DE");
    EXPECT_EQ(GeoLocationUtils::AwsCountryCode().Value(), std::optional<std::string>("DE"));
    EXPECT_TRUE(GeoLocationUtils::ccCheckDuration().has_value());
    auto reqs = server_.RequestsTo("/geo");
    ASSERT_EQ(reqs.size(), 1u) << "one lookup per run, however often it is asked";
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json");
    // A second wait in the same run asks nothing.
    auto again = GeoLocationUtils::WaitForCountryCode();
    ASSERT_TRUE(Pump(again));
    EXPECT_EQ(again.Result(), "DE");
    EXPECT_EQ(server_.RequestsTo("/geo").size(), 1u);
}

TEST_F(PrivacyGeoTest, MalformedOrFailedRepliesGiveTheErrorCode) {
    ScriptedReply drop;
    drop.drop = true;
    // Covers each way a reply can be unusable: lower case, text that is no code, three letters,
    // null, a missing field, invalid JSON, an error status with an otherwise good body, and a
    // dropped connection.
    std::vector<ScriptedReply> replies = {
        {200, R"({"cc":"de"})"},       {200, R"({"cc":"../../x"})"}, {200, R"({"cc":"USA"})"},
        {200, R"({"cc":null})"},       {200, "{}"},                  {200, "not json"},
        {500, R"({"cc":"US"})"},       drop,
    };
    for (const auto& reply : replies) {
        // Forgets the previous answer, since otherwise the second reply would not be asked for.
        NewRun();
        server_.Route("/geo", reply);
        auto t = GeoLocationUtils::WaitForCountryCode();
        ASSERT_TRUE(Pump(t));
        EXPECT_EQ(t.Result(), "XX") << reply.body;
        // The error code is stored like a real answer, so code that reads this value has to expect
        // XX as well as a country.
        EXPECT_EQ(GeoLocationUtils::AwsCountryCode().Value(), std::optional<std::string>("XX"));
    }
    // The recorder spans the whole loop, so the count equals one warning for each bad reply.
    EXPECT_EQ(log_.Find("warn", "Failed to fetch geo location, error: ").size(), replies.size());
}

TEST_F(PrivacyGeoTest, ValidTelephonyCountryAnswersAtOnceAndTheWebResultReplacesIt) {
    MobileServices::SetTelephonyCountry("fr");
    RouteGeo("US");
    GeoLocationUtils::RequestValue();
    auto first = GeoLocationUtils::WaitForCountryCode();
    // Checked before any frame has run, so only the telephony value can have completed the wait.
    // It is given as fr and returned in upper case.
    ASSERT_TRUE(first.IsCompleted()) << "the telephony country needs no wait";
    EXPECT_EQ(first.Result(), "FR");
    // The web answer arrives later and takes over the current country, while the telephony value
    // stays readable on its own.
    ASSERT_TRUE(PumpUntil([] { return GeoLocationUtils::CountryCode() == "US"; }));
    EXPECT_EQ(GeoLocationUtils::CountryCodeViaTelephony(), std::optional<std::string>("FR"));
}

TEST_F(PrivacyGeoTest, InvalidTelephonyCountriesAreNotTaken) {
    for (const char* tel : {"UNKNOWN", "unknown", "F", "FRA", ""}) {
        NewRun();
        MobileServices::SetTelephonyCountry(std::string(tel));
        RouteGeo("US");
        GeoLocationUtils::RequestValue();
        // Nothing has been pumped, so a telephony value accepted by mistake would already be
        // visible here.
        EXPECT_EQ(GeoLocationUtils::CountryCode(), "") << tel;
        auto t = GeoLocationUtils::WaitForCountryCode();
        ASSERT_TRUE(Pump(t));
        EXPECT_EQ(t.Result(), "US") << tel;
    }
}

// ---- Region and gate ----

TEST_F(PrivacyGeoTest, UnknownPlatformAnswerOnlyReleasesWaitersAndALaterSourceSettles) {
    std::vector<int> ran;
    // Both actions are registered before the region is known, so they are queued, and they must
    // later run in this order.
    PrivacySystem::DoOnceWhenAllowedToCollectPII([&] { ran.push_back(1); });
    PrivacySystem::DoOnceWhenAllowedToCollectPII([&] { ran.push_back(2); });
    PrivacySystem::RunCreationStep();
    EXPECT_EQ(MobileServices::EeaCheckCount(), 1);
    auto wait = PrivacySystem::WaitForEEA();
    ASSERT_TRUE(Pump(wait));
    // Waiters are released with Unknown so that start-up does not hang, but the gate stays closed
    // and a later source may still decide.
    EXPECT_EQ(wait.Result(), EeaRegionState::Unknown);
    EXPECT_FALSE(PrivacySystem::InEEA().ValueSet()) << "an Unknown answer must not settle the region";
    EXPECT_FALSE(PrivacySystem::AllowedToCollectPII().Value());
    EXPECT_TRUE(ran.empty());

    RouteGeo("US");
    // A valid country outside the EEA settles the region, opens the gate and runs the queued
    // actions without any call to the privacy system from here.
    auto country = GeoLocationUtils::WaitForCountryCode();
    ASSERT_TRUE(Pump(country));
    EXPECT_EQ(PrivacySystem::InEEA().Value(), EeaRegionState::NotInEEA);
    EXPECT_EQ(PrivacySystem::eeaValueSource(), "AWSCountryCode");
    EXPECT_TRUE(PrivacySystem::AllowedToCollectPII().Value());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    const auto geo = Event("privacy.geo");
    ASSERT_TRUE(geo.has_value());
    // The two durations differ from run to run, so they are copied from the actual report into the
    // expected text. Comparing the ordered dumps then checks the other values, the set of keys and
    // their order.
    EXPECT_EQ(geo->dump(), nlohmann::ordered_json::parse(
        R"({"eea":"NotInEEA","source":"AWSCountryCode","eea_duration":)" + (*geo)["eea_duration"].dump() +
        R"(,"cc_aws":"US","aws_duration":)" + (*geo)["aws_duration"].dump() +
        R"(,"cc_telephony":null,"cc_locale":null})").dump());
    EXPECT_TRUE((*geo)["eea_duration"].is_number());
}

TEST_F(PrivacyGeoTest, EeaUserQueuesUntilConsentAndAFailingActionIsDroppedOnce) {
    MobileServices::ScriptEeaAnswer(EeaRegionState::InEEA, "Telephony");
    PrivacySystem::RunCreationStep();
    Settle();
    EXPECT_EQ(PrivacySystem::InEEA().Value(), EeaRegionState::InEEA);
    EXPECT_EQ(PrivacySystem::eeaValueSource(), "MobileServices:Telephony");
    std::vector<std::string> ran;
    PrivacySystem::DoOnceWhenAllowedToCollectPII([&] { ran.push_back("ads"); });
    // The exception must be caught around this one action. Otherwise the third would not run, and
    // the caller of MarkUserAccepted would receive the error.
    PrivacySystem::DoOnceWhenAllowedToCollectPII([&] { ran.push_back("boom"); throw std::runtime_error("x"); });
    PrivacySystem::DoOnceWhenAllowedToCollectPII([&] { ran.push_back("adid"); });
    EXPECT_EQ(PrivacySystem::PendingActionCount(), 3u);

    // A later country answer cannot change a settled region.
    RouteGeo("US");
    // The lookup answers US, which would open the gate if it could replace the settled region. The
    // queue therefore still waits afterwards.
    auto country = GeoLocationUtils::WaitForCountryCode();
    ASSERT_TRUE(Pump(country));
    EXPECT_EQ(PrivacySystem::InEEA().Value(), EeaRegionState::InEEA);
    EXPECT_TRUE(ran.empty());

    PrivacySystem::MarkUserAccepted();
    EXPECT_EQ(ran, (std::vector<std::string>{"ads", "boom", "adid"}));
    // The failing action has left the queue too, so it is not tried a second time.
    EXPECT_EQ(PrivacySystem::PendingActionCount(), 0u);
    auto names = EventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "ex:privacy.do_allowed_action"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "privacy.user_accept"), 1);
    // Once the gate is open there is nothing to wait for, so the action runs inside this call.
    PrivacySystem::DoOnceWhenAllowedToCollectPII([&] { ran.push_back("now"); });
    EXPECT_EQ(ran.back(), "now");
}

TEST_F(PrivacyGeoTest, StoredNotInEeaOpensTheGateNextRunWithoutAnyCheck) {
    MobileServices::ScriptEeaAnswer(EeaRegionState::NotInEEA, std::nullopt);
    PrivacySystem::RunCreationStep();
    Settle();
    // An answer without a named source is recorded with NA after the prefix.
    EXPECT_EQ(PrivacySystem::eeaValueSource(), "MobileServices:NA");
    NextRun();
    PrivacySystem::RunCreationStep();
    // The count was reset with the new run, so zero means that the stored region was enough and
    // the platform was not asked.
    EXPECT_EQ(MobileServices::EeaCheckCount(), 0);
    EXPECT_TRUE(PrivacySystem::AllowedToCollectPII().Value());
    auto wait = PrivacySystem::WaitForEEA();
    ASSERT_TRUE(wait.IsCompleted());
    EXPECT_EQ(wait.Result(), EeaRegionState::NotInEEA);
}

TEST_F(PrivacyGeoTest, PrivacySwitchOffOpensAtCreationAndALaterEeaAnswerClosesIt) {
    MobileServices::ScriptEeaAnswer(EeaRegionState::InEEA, "GoogleService");
    PrivacySystemHooks hooks;
    // With the privacy system switched off, the creation step opens the gate at once, before the
    // platform has answered.
    hooks.privacySystemEnabled = [] { return false; };
    PrivacySystem::SetHooks(hooks);
    PrivacySystem::RunCreationStep();
    EXPECT_TRUE(PrivacySystem::AllowedToCollectPII().Value());
    Settle();
    // An open gate is not final: the EEA answer arrives after creation and closes it again, so
    // callers should ask each time and not keep an earlier result.
    EXPECT_FALSE(PrivacySystem::AllowedToCollectPII().Value());
}

TEST_F(PrivacyGeoTest, GeoReportGoesOutOncePerInstall) {
    RouteGeo("XX");
    server_.Route("/geo", {200, R"({"cc":"CH"})"});
    PrivacySystem::RunCreationStep();
    Settle();
    auto c1 = GeoLocationUtils::WaitForCountryCode();
    ASSERT_TRUE(Pump(c1));
    // The answer CH counts as inside the region, although Switzerland is not an EEA member, so the
    // country list used here is wider than the membership.
    EXPECT_EQ(PrivacySystem::InEEA().Value(), EeaRegionState::InEEA);
    NextRun();
    PrivacySystem::RunCreationStep();
    auto c2 = GeoLocationUtils::WaitForCountryCode();
    ASSERT_TRUE(Pump(c2));
    // The recorded reports are not cleared between the runs, so one event in total means that the
    // second run sent none.
    auto names = EventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "privacy.geo"), 1);
}

TEST_F(PrivacyGeoTest, FailedLookupAndNoOtherSourceLeavesTheRegionUnknown) {
    server_.Route("/geo", {503, ""});
    PrivacySystem::RunCreationStep();
    auto c = GeoLocationUtils::WaitForCountryCode();
    ASSERT_TRUE(Pump(c));
    Settle();
    EXPECT_EQ(c.Result(), "XX");
    // XX is an error code and not a country, so it must not be read as outside the EEA. The region
    // stays Unknown and the gate remains closed.
    EXPECT_EQ(PrivacySystem::InEEA().Value(), EeaRegionState::Unknown);
    EXPECT_FALSE(PrivacySystem::AllowedToCollectPII().Value());
}

// A locale is weak evidence and is used in one direction only: AT is enough to apply the EEA
// rules, but US does not prove that the user is outside.
TEST_F(PrivacyGeoTest, EeaLocaleCountsButANonEeaLocaleDoesNot) {
    MobileServices::SetLocaleCountry("US");
    PrivacySystem::RunCreationStep();
    Settle();
    auto w1 = PrivacySystem::WaitForEEA();
    ASSERT_TRUE(Pump(w1));
    EXPECT_EQ(w1.Result(), EeaRegionState::Unknown);
    NewRun();
    // Set after NewRun, which clears the locale. The first half left no settled region in the
    // store, so this run is free to decide.
    MobileServices::SetLocaleCountry("AT");
    PrivacySystem::RunCreationStep();
    auto w2 = PrivacySystem::WaitForEEA();
    ASSERT_TRUE(Pump(w2));
    EXPECT_EQ(w2.Result(), EeaRegionState::InEEA);
    EXPECT_EQ(PrivacySystem::eeaValueSource(), "CountryCodeViaLocale");
}

} // namespace
