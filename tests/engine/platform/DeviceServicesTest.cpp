// DeviceServicesTest.cpp: the URL rule, the mobile-services stand-ins, deep links and the
// advertising id.
#include "engine/platform/AdvertisingId.h"
#include "engine/platform/DeepLink.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/MobileServices.h"
#include "engine/platform/PrefsStore.h"
#include "engine/platform/Reachability.h"
#include "engine/async/Scheduler.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Checks which URLs may be requested, then the services that keep process-wide state: the EEA
// check, deep links, the advertising id and reachability. The EEA check and the advertising id
// answer through callbacks on the main scheduler, so those tests first assert that nothing has
// arrived and then run a frame to deliver the answer. Deep links reach their subscriber during the
// call itself. Because the state outlives a test, each one resets or closes what it touched.
void RunOneFrame() {
    // The count carries on across tests, so frame numbers keep rising even after the scheduler is
    // reset.
    static uint64_t frame = 0;
    engine::FrameTime t;
    t.frame = ++frame;
    engine::Scheduler::Main().RunFrame(t);
}

TEST(HttpUrlRule, HttpsAnywherePlainHttpOnlyToLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://config.solvane.example:443/x", true}, {"http://127.0.0.1:8080/p1", true},
        // Names under .invalid never resolve: refused before any lookup.
        {"https://config.solvane.invalid:443/x", false}, {"https://A.INVALID./p1", false},
        {"https://invalid/", false},                    {"https://invalid.example.com/", true},
        {"https://notinvalid/", true},
        {"http://127.9.8.7/p1", true},                  {"http://localhost:1/", true},
        {"http://[::1]:80/", true},                     {"http://10.0.0.1/", false},
        {"http://128.0.0.1/", false},                   {"http://127.0.0.1.evil.invalid/", false},
        {"http://example.invalid/", false},             {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},                  {"not a url", false},
    };
    for (auto c : cases) EXPECT_EQ(engine::IsAllowedHttpUrl(c.url), c.allowed) << c.url;
}

TEST(MobileServices, EeaCheckAnswersOnceAtTheNextFrameUnknownUnlessScripted) {
    engine::Scheduler::Main().Reset();
    engine::MobileServices::Reset();
    std::vector<engine::EeaRegionState> answers;
    // Starts with a text so that the empty optional seen later proves the callback assigned it.
    std::optional<std::string> method = "unset";
    // Captures locals by reference, so each request must be answered by a frame run inside this
    // test.
    auto cb = [&](engine::EeaRegionState s, const std::optional<std::string>& m) { answers.push_back(s); method = m; };
    engine::MobileServices::RequestEeaCheck(cb);
    EXPECT_TRUE(answers.empty());
    RunOneFrame();
    // The second frame shows that one request is not answered twice.
    RunOneFrame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], engine::EeaRegionState::Unknown);
    EXPECT_FALSE(method.has_value());
    engine::MobileServices::ScriptEeaAnswer(engine::EeaRegionState::InEEA, "Timezone");
    engine::MobileServices::RequestEeaCheck(cb);
    RunOneFrame();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], engine::EeaRegionState::InEEA);
    EXPECT_EQ(method, std::optional<std::string>("Timezone"));
    // Counts requests since the Reset() at the top, scripted or not.
    EXPECT_EQ(engine::MobileServices::EeaCheckCount(), 2);
    engine::MobileServices::Reset();
}

TEST(MobileServices, CountryClassificationAndLocaleParsing) {
    using engine::EeaRegionState;
    using engine::MobileServices;
    // A missing, empty or "Unknown" country stays Unknown and is not taken as outside the EEA.
    EXPECT_EQ(MobileServices::ClassifyCountry(std::nullopt), EeaRegionState::Unknown);
    EXPECT_EQ(MobileServices::ClassifyCountry(""), EeaRegionState::Unknown);
    EXPECT_EQ(MobileServices::ClassifyCountry("Unknown"), EeaRegionState::Unknown);
    // Case is ignored, UK and EL are accepted beside the ISO codes GB and GR, and the group is
    // wider than the EEA itself: CH, TR and XK count too.
    for (const char* c : {"AT", "de", "Gb", "UK", "EL", "CH", "TR", "XK"})
        EXPECT_EQ(MobileServices::ClassifyCountry(c), EeaRegionState::InEEA) << c;
    // XX is well formed but belongs to no country, and still counts as NotInEEA.
    for (const char* c : {"US", "IL", "XX", "JP"})
        EXPECT_EQ(MobileServices::ClassifyCountry(c), EeaRegionState::NotInEEA) << c;
    // The country is what stands between the underscore and the dot, in upper case; a locale
    // without an underscore has none.
    EXPECT_EQ(MobileServices::CountryOfLocale("de_AT.UTF-8"), std::optional<std::string>("AT"));
    EXPECT_EQ(MobileServices::CountryOfLocale("en_us"), std::optional<std::string>("US"));
    EXPECT_EQ(MobileServices::CountryOfLocale("C.UTF-8"), std::nullopt);
    EXPECT_EQ(MobileServices::CountryOfLocale("POSIX"), std::nullopt);
}

TEST(DeepLinkActivation, CommandLineLinkRaisesTheActivation) {
    engine::DeepLinkActivation::Reset();
    std::vector<std::string> seen;
    // Subscribed before the first activation, since a link is delivered while ActivateFromArgs
    // runs.
    engine::DeepLinkActivation::Activated().Subscribe([&](std::string url) { seen.push_back(url); });
    const char* none[] = {"solvane", "--headless"};
    EXPECT_FALSE(engine::DeepLinkActivation::ActivateFromArgs(2, none));
    const char* spaced[] = {"solvane", "--link", "solvane://open?ztc_level=3"};
    EXPECT_TRUE(engine::DeepLinkActivation::ActivateFromArgs(3, spaced));
    const char* joined[] = {"solvane", "--link=solvane://b"};
    EXPECT_TRUE(engine::DeepLinkActivation::ActivateFromArgs(2, joined));
    EXPECT_EQ(seen, (std::vector<std::string>{"solvane://open?ztc_level=3", "solvane://b"}));
    // The latest link replaces the earlier one.
    EXPECT_EQ(engine::DeepLinkActivation::AbsoluteUrl(), "solvane://b");
    engine::DeepLinkActivation::Reset();
}

TEST(AdvertisingId, StoredRandomIdAnsweredAtTheNextFrame) {
    testsupport::TempDir dir;
    engine::Scheduler::Main().Reset();
    // Must be persistent: a store held in memory would lose the id at the reopen below.
    ASSERT_TRUE(engine::PrefsStore::Main().Open(dir / "prefs").persistent);
    std::vector<std::string> ids;
    auto cb = [&](const std::string& id, bool tracking, const std::string& error) {
        EXPECT_TRUE(tracking);
        EXPECT_EQ(error, "");
        ids.push_back(id);
    };
    EXPECT_TRUE(engine::AdvertisingId::Request(cb));
    EXPECT_TRUE(ids.empty());
    RunOneFrame();
    // Closing and reopening after the save makes the second request read the id from disk.
    ASSERT_TRUE(engine::PrefsStore::Main().Save().ok);
    engine::PrefsStore::Main().Close();
    ASSERT_TRUE(engine::PrefsStore::Main().Open(dir / "prefs").persistent);
    engine::AdvertisingId::Request(cb);
    RunOneFrame();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0].size(), 36u);
    EXPECT_EQ(ids[0], ids[1]) << "the id stays the same for the install";
    // The main store outlives this test, so it lets go of the folder before the folder is removed.
    engine::PrefsStore::Main().Close();
}

TEST(Reachability, IsASettingTestsFlip) {
    EXPECT_TRUE(engine::Reachability::IsReachable());
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    EXPECT_FALSE(engine::Reachability::IsReachable());
    // The setting is shared by the process and would otherwise stay unreachable for later tests.
    engine::Reachability::Reset();
    EXPECT_TRUE(engine::Reachability::IsReachable());
}

} // namespace
