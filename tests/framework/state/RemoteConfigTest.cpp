// RemoteConfigTest.cpp: the loader's phases against the loopback server: no network, 403,
// older, same and newer remote versions, the bandit on and off, torn and cached files.
#include "framework/base/AsyncUtils.h"
#include "framework/state/InfraState.h"
#include "framework/state/RemoteConfig.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/base/BaseTestSupport.h"
#include "tests/framework/state/ConfigTestSupport.h"
#include "tests/framework/state/StateTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <set>

using namespace Zantic::Zanlib;
using configtest::EventRecorder;
using configtest::TestConfig;
using testsupport::LoopbackServer;

namespace {

// Runs the whole configuration loader against a local HTTP server and temporary folders. A test
// writes the shipped settings, sets the server's answers and builds a loader: its constructor
// makes the local configuration, and pumping frames then carries the remote phase to its end. What
// happened is read from the recorded events, the config object and the cached and sticky files in
// `data`. Destroying the loader and calling ResetProcessState stands for an app restart, with
// those files as the link between runs.
const char* kConfigPath = "/solvane/config.android.json";
// The loader finds this path under mabRootUrl. Its UNKN part is the same text that the settings
// request sends as the country.
const char* kMabPath = "/mabs/general/solvane/android/UNKN/values.json";

class RemoteConfigTest : public statetest::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        engine::Scheduler::Main().Reset();
        AsyncUtils::InitOnMainThread();
        // The loader keeps state outside its instances, so what an earlier test left there has to
        // go first.
        RemoteConfigBase::ResetProcessState();
        StorageUtils::SetDataPath(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "res");
        TextResources::SetRoot(dir_ / "res");
        TextResources::SetPlatform("android");
        Ship({});
        infra_ = std::make_unique<InfraState>();
        infra_->EarliestVersion = std::string("1.0");
    }
    void TearDown() override {
        infra_.reset();
        PrefsFixture::TearDown();
    }
    // Writes the shipped settings: the test keys with `extra` over them.
    void Ship(const nlohmann::ordered_json& extra, const std::string& version = "1.0.0") {
        nlohmann::ordered_json keys = configtest::TestKeys();
        // The assignment replaces the whole entry, so a plain value can become an experiment with
        // weights.
        for (const auto& [k, v] : extra.items()) keys[k] = v;
        // The text is kept so that a test can look up the shipped values it expects to survive.
        shipped_ = configtest::ShippedWith(keys, version);
        std::ofstream(dir_ / "res" / "config.android") << shipped_;
    }
    // Unlike Ship, this does not put the test keys under `extra`; a test that wants them passes
    // them in.
    std::string Remote(const nlohmann::ordered_json& extra, const std::string& version) {
        return configtest::ShippedWith(extra, version);
    }
    RemoteConfigOptions Options(const std::string& base) {
        RemoteConfigOptions o;
        o.configUri = base + kConfigPath;
        o.mabRootUrl = base + "/";
        o.hostname = "host1";
        o.env = "test";
        o.appVersion = "1.0";
        return o;
    }
    // Builds a loader and runs frames until its remote phase has ended.
    std::unique_ptr<RemoteConfig<TestConfig>> Load(const std::string& base) {
        auto loader = std::make_unique<RemoteConfig<TestConfig>>(Options(base));
        // The subscription comes after the constructor, which has already made the local
        // configuration, so `loaded_` holds only what is announced from here on.
        loader->OnConfigLoaded.Subscribe([this](TestConfig* c) { loaded_.push_back(c); });
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns the loader.
        EXPECT_TRUE(basetest::PumpUntil([&] { return loader->LoadTask().IsCompleted(); }));
        return loader;
    }
    bool DataFile(const std::string& name) { return std::filesystem::exists(dir_ / "data" / (name + ".json")); }
    nlohmann::json ReadData(const std::string& name) {
        return nlohmann::json::parse(configtest::ReadFile(dir_ / "data" / (name + ".json")));
    }

    LoopbackServer server_;
    EventRecorder events_;
    std::unique_ptr<InfraState> infra_;
    std::string shipped_;
    // These pointers are borrowed from the loader and are only compared, so they may outlive what
    // they point to.
    std::vector<TestConfig*> loaded_;
};

} // namespace

TEST_F(RemoteConfigTest, NoNetworkKeepsTheLocalConfigAndStillStoresStickyValues) {
    // The single value 4 carries all the weight, so the draw is certain and differs from the plain
    // test value 1.
    Ship({{"exp_num", {{"values", {{{"value", 4}, {"weight", 1}}}}}}});
    // Nothing is expected to listen on port 1, so the connection fails without leaving the
    // machine.
    auto loader = Load("http://127.0.0.1:1");
    ASSERT_TRUE(loader->GetConfig());
    EXPECT_EQ(loader->GetConfig()->exp_num, 4);
    EXPECT_TRUE(events_.Has("config.remote_error"));
    EXPECT_TRUE(events_.Has("config.load_complete"));
    // This says that the remote phase has ended, not that anything was fetched.
    EXPECT_TRUE(loader->RemoteConfigLoaded());
    // Listeners are told once even though the fetch failed.
    ASSERT_EQ(loaded_.size(), 1u);
    EXPECT_EQ(loaded_[0], loader->GetConfig());
    EXPECT_FALSE(DataFile("CachedConfigSettings"));
    ASSERT_TRUE(DataFile("StickyConfigValues"));
    EXPECT_EQ(ReadData("StickyConfigValues")["exp_num"]["value"], 4);
}

TEST_F(RemoteConfigTest, Forbidden403IsReportedAsMissingWithTheAddressWithoutQuery) {
    server_.Route(kConfigPath, {403, "no"});
    auto loader = Load(server_.BaseUrl());
    auto missing = events_.Named("config.remote_missing");
    ASSERT_EQ(missing.size(), 1u);
    // The request itself carried the parameters checked below; the event gives the bare address.
    EXPECT_EQ(missing[0].data["url"], server_.BaseUrl() + kConfigPath);
    EXPECT_FALSE(events_.Has("config.remote_error"));
    auto reqs = server_.RequestsTo(kConfigPath);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].Param("hostname"), "host1");
    EXPECT_EQ(reqs[0].Param("system"), "solvane");
    EXPECT_EQ(reqs[0].Param("country"), "UNKN");
    EXPECT_EQ(reqs[0].Param("app_version"), "1.0");
    EXPECT_FALSE(DataFile("CachedConfigSettings"));
}

TEST_F(RemoteConfigTest, GarbageAnswerIsARemoteErrorCarryingTheText) {
    // The status is 200, so the transfer succeeds and the failure comes from parsing the text.
    server_.Route(kConfigPath, {200, "{torn"});
    auto loader = Load(server_.BaseUrl());
    auto err = events_.Named("config.remote_error");
    ASSERT_EQ(err.size(), 1u);
    EXPECT_EQ(err[0].data["json"], "{torn");
    ASSERT_TRUE(loader->GetConfig());
}

TEST_F(RemoteConfigTest, NewerRemoteVersionRefillsInPlaceAndIsCached) {
    server_.Route(kConfigPath, {200, Remote({{"exp_num", 9}, {"feature_on", true}, {"feature_size", 1.5},
                                             {"feature_name", "n"}, {"feature_mode", "big"}}, "1.1.0")});
    // The loader is built here and not through Load, because the test needs the config pointer
    // before any frame runs the remote phase.
    auto loader = std::make_unique<RemoteConfig<TestConfig>>(Options(server_.BaseUrl()));
    TestConfig* before = loader->GetConfig();
    ASSERT_TRUE(before);
    // This is the shipped value, available right after construction.
    EXPECT_EQ(before->exp_num, 1);
    ASSERT_TRUE(basetest::PumpUntil([&] { return loader->LoadTask().IsCompleted(); }));
    EXPECT_EQ(loader->GetConfig(), before); // the same object, refilled
    EXPECT_EQ(before->exp_num, 9);
    EXPECT_EQ(loader->GetConfigData()->origin, ConfigOrigin::Remote);
    EXPECT_EQ(ReadData("CachedConfigSettings")["version"], "1.1.0");

    // Next run: the cache is newer than the shipped settings and applies at once.
    loader.reset();
    // From here a new process is played; only the files on disk carry over.
    RemoteConfigBase::ResetProcessState();
    // With the server failing, 9 can come only from the cache, whose 1.1.0 beats the shipped
    // 1.0.0.
    server_.Route(kConfigPath, {500, ""});
    auto next = Load(server_.BaseUrl());
    EXPECT_EQ(next->GetConfigData()->origin, ConfigOrigin::Cached);
    EXPECT_EQ(next->GetConfig()->exp_num, 9);

    // An update that ships a higher version wins over that cache.
    next.reset();
    RemoteConfigBase::ResetProcessState();
    // Now the shipped 1.2.0 beats the cached 1.1.0, so the value is 5 and the origin is the
    // shipped settings again.
    Ship({{"exp_num", 5}}, "1.2.0");
    auto updated = Load(server_.BaseUrl());
    EXPECT_EQ(updated->GetConfigData()->origin, ConfigOrigin::Default);
    EXPECT_EQ(updated->GetConfig()->exp_num, 5);
}

TEST_F(RemoteConfigTest, OlderOrSameRemoteVersionIsNotAppliedButTheSettingsInForceAreCached) {
    // One version is below the shipped 1.0.0 and one is equal to it; neither may replace it.
    for (const char* version : {"0.9.0", "1.0.0"}) {
        RemoteConfigBase::ResetProcessState();
        // Events of the first pass must not count for the second.
        events_.Clear();
        server_.Route(kConfigPath, {200, Remote({{"exp_num", 9}, {"feature_on", true}, {"feature_size", 1.5},
                                                 {"feature_name", "n"}, {"feature_mode", "big"}}, version)});
        auto loader = Load(server_.BaseUrl());
        EXPECT_EQ(loader->GetConfig()->exp_num, 1) << version;
        // The cache gets the version in force, not the fetched one. In the first pass that is
        // 1.0.0 although the server sent 0.9.0.
        EXPECT_EQ(ReadData("CachedConfigSettings")["version"], "1.0.0") << version;
        // The conflict is reported only when equal versions differ in content, here exp_num 9
        // against 1. An older version is simply passed over.
        EXPECT_EQ(events_.Has("config.remote_local_content_conflict"), std::string(version) == "1.0.0") << version;
    }
}

TEST_F(RemoteConfigTest, BanditOnRefillsWithItsChoiceAndMarksTheFileTakenOnlyAfterStoring) {
    // Value 1 has all the weight, so an ordinary draw gives 1 and a result of 2 must come from the
    // bandit.
    const nlohmann::ordered_json exp = {{"exp_num", {{"values", {{{"value", 1}, {"weight", 1}}, {{"value", 2}, {"weight", 0}}}}}}};
    nlohmann::ordered_json shipped = exp;
    shipped["config_mab"] = true; // the object in force decides whether to wait for the bandit
    Ship(shipped);
    // The newer remote file repeats the experiment and the bandit switch; with other settings
    // there, the refill would have nothing for the bandit to choose from.
    nlohmann::ordered_json remote = configtest::TestKeys();
    remote["exp_num"] = exp["exp_num"];
    remote["config_mab"] = true;
    server_.Route(kConfigPath, {200, Remote(remote, "1.1.0")});
    // The figures strongly favour value 2 (alpha 500, beta 0) over value 1 (alpha 0, beta 500).
    // Value 7 is not among the experiment's values and must not be picked, however good its
    // figures look.
    server_.Route(kMabPath, {200, R"({"mab_name":"m","segment_name":"s","upload_time":"t",
        "segment_experiments":{"exp_num":{"2":{"alpha":500,"beta":0},"1":{"alpha":0,"beta":500},"7":{"alpha":9,"beta":0}}}})"});
    // A fixed seed makes the bandit's random choice repeatable.
    Mab::Seed(3);
    auto loader = Load(server_.BaseUrl());
    EXPECT_EQ(loader->GetConfig()->exp_num, 2);
    EXPECT_TRUE(events_.Has("mab.fetched"));
    // The bandit's choice also becomes the sticky value.
    EXPECT_EQ(ReadData("StickyConfigValues")["exp_num"]["value"], 2);
    EXPECT_TRUE(infra_->UsedMabStr.ValueSet());
}

TEST_F(RemoteConfigTest, BanditOffLeavesTheFileUntakenForTheNextRun) {
    server_.Route(kConfigPath, {200, Remote(configtest::TestKeys(), "1.1.0")});
    server_.Route(kMabPath, {200, R"({"segment_experiments":{"exp_num":{"1":{"alpha":1,"beta":0}}}})"});
    auto loader = Load(server_.BaseUrl());
    EXPECT_FALSE(events_.Has("mab.fetched"));
    EXPECT_FALSE(infra_->UsedMabStr.ValueSet());
    // The bandit file is requested even while the bandit is off; it is just neither used nor
    // marked as taken.
    EXPECT_EQ(server_.RequestsTo(kMabPath).size(), 1u);
}

TEST_F(RemoteConfigTest, TornStickyFileStillMarksAnExistingUserAndIsRewritten) {
    // The draw would give 2, which has all the weight, but an existing user gets the first value,
    // 1. The result therefore shows which kind of user was assumed.
    Ship({{"exp_num", {{"values", {{{"value", 1}, {"weight", 0}}, {{"value", 2}, {"weight", 1}}}},
                       {"useFirstValueForExistingUsers", true}}}});
    // The text breaks off inside a key. The file's presence marks the existing user, not its
    // content.
    std::ofstream(dir_ / "data" / "StickyConfigValues.json") << "{\"exp_num\": {\"val";
    server_.Route(kConfigPath, {500, ""});
    auto loader = Load(server_.BaseUrl());
    ASSERT_TRUE(loader->GetConfig());
    EXPECT_EQ(loader->StickyValuesFileExists(), true);
    EXPECT_EQ(loader->GetConfig()->exp_num, 1); // first value for an existing user
    EXPECT_EQ(ReadData("StickyConfigValues")["exp_num"]["value"], 1);
    EXPECT_FALSE(events_.Has("config.remote_unexpected_error"));
}

TEST_F(RemoteConfigTest, MissingShippedSettingsGiveNoDataAndAnUnexpectedRemoteEnd) {
    // SetUp has already written the shipped settings, so they are removed again before the loader
    // starts.
    std::filesystem::remove(dir_ / "res" / "config.android");
    auto loader = Load("http://127.0.0.1:1");
    EXPECT_FALSE(loader->GetConfig());
    EXPECT_TRUE(events_.Has("config.local_error"));
    EXPECT_TRUE(events_.Has("config.remote_unexpected_error"));
    ASSERT_FALSE(loaded_.empty());
    // Listeners are called with null when there is no configuration, so a subscriber has to check
    // its argument. Only the last call is looked at, since there may be more than one.
    EXPECT_EQ(loaded_.back(), nullptr);
    auto wait = loader->WaitForConfigData();
    // A waiter is released with null and does not hang when no data can come.
    ASSERT_TRUE(wait.IsCompleted());
    EXPECT_EQ(wait.Result(), nullptr);
}

TEST_F(RemoteConfigTest, ExperimentChangesAndOverridesFollowTheirRules) {
    Ship({{"exp_num", {{"values", {{{"value", 1}, {"weight", 1}}}}}}});
    auto loader = Load("http://127.0.0.1:1");
    // The value is given as text. The config and the selected values get the number 6, while the
    // sticky file keeps the text "6".
    auto change = loader->ChangeExperimentValue("exp_num", std::string("6"));
    ASSERT_TRUE(basetest::Pump(change));
    EXPECT_EQ(loader->GetConfig()->exp_num, 6);
    EXPECT_EQ(ReadData("StickyConfigValues")["exp_num"]["value"], "6"); // stored as given
    EXPECT_EQ(loader->SelectedExperimentValues()->at("exp_num"), ConfigValue(int32_t(6)));

    auto unknown = loader->ChangeExperimentValue("no_such_key", true);
    // An unknown key does not fail the task: it completes, and the error shows up as an event.
    ASSERT_TRUE(basetest::Pump(unknown));
    EXPECT_TRUE(events_.Has("ex.config.ChangeExperimentValue"));

    auto overrides = loader->StartOverridingConfigValuesFromStrings({{"feature_on", "false"}, {"exp_num", "8"}});
    ASSERT_TRUE(basetest::Pump(overrides));
    // Development builds take overrides for keys that are not on the allow-list; other builds take
    // only the listed keys. The expectations therefore depend on the build under test.
    if (RemoteConfigBase::IsDevelopmentBuild()) {
        EXPECT_FALSE(loader->GetConfig()->feature_on);
        EXPECT_EQ(loader->GetConfig()->exp_num, 8);
    } else {
        EXPECT_TRUE(loader->GetConfig()->feature_on); // the release allow-list is empty
        EXPECT_EQ(loader->GetConfig()->exp_num, 6);
        RemoteConfigBase::OverrideAllowList() = {"exp_num", "feature_name"};
        auto allowed = loader->StartOverridingConfigValuesFromStrings({{"feature_name", "x"}, {"exp_num", "8"}});
        ASSERT_TRUE(basetest::Pump(allowed));
        // The list is shared by the whole process, so it is emptied again for the tests that
        // follow.
        RemoteConfigBase::OverrideAllowList().clear();
        EXPECT_EQ(loader->GetConfig()->feature_name, std::string("n")); // text keys have no parser
        EXPECT_EQ(loader->GetConfig()->exp_num, 8);
        EXPECT_EQ(ReadData("StickyConfigValues")["exp_num"]["value"], 8); // its sticky value was replaced
    }
}

namespace {

// The value a key's setting gives first, as written in the cache.
nlohmann::json FirstCachedValue(const nlohmann::json& cache, const std::string& key) {
    // A plain value is cached as a list of value settings with one entry, hence the index 0. The
    // key must be present, because operator[] on a const json does not add a missing one and has
    // no defined result for it.
    return cache["propSettings"][key]["propValueSettings"][0]["value"];
}

} // namespace

// A remote "_version" that does not compare fails the remote phase after the fetch: the
// configuration stays as the local phase made it, and the sticky values are stored all the same,
// so a new install becomes an existing user while the remote file is broken.
TEST_F(RemoteConfigTest, ARemoteFileThatFailsAfterTheFetchChangesNothingAndKeepsTheStickyValues) {
    // Value 4 has all the weight. The remote file below says 9 and "small", so any part of it that
    // got through would show.
    Ship({{"exp_num", {{"values", {{{"value", 4}, {"weight", 1}}, {{"value", 5}, {"weight", 0}}}}}}});
    nlohmann::ordered_json keys = configtest::TestKeys();
    keys["exp_num"] = 9;
    keys["feature_mode"] = "small";
    // The version "abc" sits in well-formed JSON, so fetching and parsing succeed and the failure
    // comes later, at the comparison.
    server_.Route(kConfigPath, {200, Remote(keys, "abc")});
    auto loader = Load(server_.BaseUrl());
    ASSERT_TRUE(loader->GetConfig());
    EXPECT_EQ(loader->GetConfig()->exp_num, 4);
    EXPECT_EQ(loader->GetConfig()->feature_mode, std::string("big"));
    EXPECT_EQ(loader->GetConfigData()->origin, ConfigOrigin::Default);
    EXPECT_TRUE(events_.Has("config.remote_unexpected_error"));
    EXPECT_TRUE(events_.Has("config.load_complete"));
    ASSERT_TRUE(DataFile("StickyConfigValues"));
    EXPECT_EQ(ReadData("StickyConfigValues")["exp_num"]["value"], 4);
    // Nothing of the failed remote file is cached, so it cannot return in the next run.
    EXPECT_FALSE(DataFile("CachedConfigSettings"));

    loader.reset();
    RemoteConfigBase::ResetProcessState();
    // The server still gives the broken file, so the existing user is recognised by the sticky
    // file stored in the first run.
    auto next = Load(server_.BaseUrl());
    EXPECT_EQ(next->StickyValuesFileExists(), true);  // an existing user now
}

// Absurd values are refused key by key: each is reported, its key keeps the previous value (also
// in the cache, so the next run does not bring it back) and the rest of the file applies.
TEST_F(RemoteConfigTest, ValuesOutsideTheirKeysRuleAreReportedAndThePreviousOnesKept) {
    // The expected values are read from the shipped text, so this test stays right when the test
    // keys change.
    const auto shipped = nlohmann::ordered_json::parse(shipped_);
    nlohmann::ordered_json keys = configtest::TestKeys();
    keys["exp_num"] = 9;
    keys["beacon_flush_interval_ms"] = -1;
    keys["beacon_timeout_ms"] = -5;
    // A positive number is refused here, so this key's rule is more than a sign check; the
    // override test accepts 5000.
    keys["touch_flush_interval_ms"] = 1;
    keys["mab_lookahead"] = -3;
    keys["ecpms"] = "{\"US\":2.5,\"default\":0.5}";
    keys["idle_sec"] = "soon";  // does not convert to a number
    server_.Route(kConfigPath, {200, Remote(keys, "1.1.0")});
    auto loader = Load(server_.BaseUrl());
    TestConfig* c = loader->GetConfig();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->exp_num, 9);  // the good part applies
    EXPECT_EQ(c->beacon_flush_interval_ms, shipped["beacon_flush_interval_ms"].get<int>());
    EXPECT_EQ(c->beacon_timeout_ms, shipped["beacon_timeout_ms"].get<int>());
    EXPECT_EQ(c->touch_flush_interval_ms, shipped["touch_flush_interval_ms"].get<int>());
    EXPECT_EQ(c->mab_lookahead, shipped["mab_lookahead"].get<int>());
    EXPECT_EQ(c->ecpms, shipped["ecpms"].get<std::string>());
    EXPECT_FLOAT_EQ(c->idle_sec, shipped["idle_sec"].get<float>());
    // A set makes the order of the events irrelevant; it also hides a key that is reported twice.
    std::set<std::string> rejected;
    for (const auto& e : events_.Named("config.value_rejected")) {
        rejected.insert(e.data["key"].get<std::string>());
        EXPECT_EQ(e.data["source"], "remote");
        EXPECT_FALSE(e.data["err"].get<std::string>().empty());
    }
    EXPECT_EQ(rejected, (std::set<std::string>{"beacon_flush_interval_ms", "beacon_timeout_ms", "touch_flush_interval_ms",
                                               "mab_lookahead", "ecpms", "idle_sec"}));
    EXPECT_FALSE(events_.Has("config.remote_unexpected_error"));
    const auto cache = ReadData("CachedConfigSettings");
    // Comparing the dumped text also catches a change of number type, since json's own == treats 5
    // and 5.0 as equal.
    EXPECT_EQ(FirstCachedValue(cache, "beacon_timeout_ms").dump(), shipped["beacon_timeout_ms"].dump());
    EXPECT_EQ(FirstCachedValue(cache, "exp_num"), 9);

    // A cache that carries such a value (written before the rules) is refused the same way.
    loader.reset();
    RemoteConfigBase::ResetProcessState();
    auto bad = ReadData("CachedConfigSettings");
    // Only this one value is spoiled. The other refused keys were cached with their previous
    // values, so exactly one event is expected below.
    bad["propSettings"]["mab_lookahead"]["propValueSettings"][0]["value"] = -3;
    std::ofstream(dir_ / "data" / "CachedConfigSettings.json") << bad.dump(2);
    // The six refusals of the first run would otherwise count in the check for a single event.
    events_.Clear();
    server_.Route(kConfigPath, {500, ""});
    auto next = Load(server_.BaseUrl());
    EXPECT_EQ(next->GetConfigData()->origin, ConfigOrigin::Cached);
    EXPECT_EQ(next->GetConfig()->mab_lookahead, shipped["mab_lookahead"].get<int>());
    EXPECT_EQ(next->GetConfig()->exp_num, 9);
    ASSERT_EQ(events_.Named("config.value_rejected").size(), 1u);
    EXPECT_EQ(events_.Named("config.value_rejected")[0].data["source"], "cached");
}

TEST_F(RemoteConfigTest, OverridesAndExperimentChangesOutsideAKeysRuleAreRefused) {
    auto loader = Load("http://127.0.0.1:1");
    TestConfig* c = loader->GetConfig();
    ASSERT_TRUE(c);
    const int lookahead = c->mab_lookahead;
    auto change = loader->ChangeExperimentValue("mab_lookahead", int64_t(-3));
    ASSERT_TRUE(basetest::Pump(change));
    EXPECT_EQ(c->mab_lookahead, lookahead);
    // A refused value must stay out of the sticky values too, or it would be stored for later
    // runs.
    EXPECT_FALSE(loader->GetConfigData()->stickyPropertyValues->count("mab_lookahead"));
    auto good = loader->ChangeExperimentValue("mab_lookahead", int64_t(5));
    ASSERT_TRUE(basetest::Pump(good));
    // `c` was taken before the change and shows the new value, because the object is updated in
    // place.
    EXPECT_EQ(c->mab_lookahead, 5);

    // The key is put on the list so that the value rule, and not the allow-list, decides in builds
    // that are not for development.
    RemoteConfigBase::OverrideAllowList() = {"touch_flush_interval_ms"};
    auto absurd = loader->StartOverridingConfigValuesFromStrings({{"touch_flush_interval_ms", "1"}});
    ASSERT_TRUE(basetest::Pump(absurd));
    // The refused 1 leaves the value at 0.
    EXPECT_EQ(c->touch_flush_interval_ms, 0);
    auto fine = loader->StartOverridingConfigValuesFromStrings({{"touch_flush_interval_ms", "5000"}});
    ASSERT_TRUE(basetest::Pump(fine));
    RemoteConfigBase::OverrideAllowList().clear();
    EXPECT_EQ(c->touch_flush_interval_ms, 5000);
    std::vector<std::string> sources;
    for (const auto& e : events_.Named("config.value_rejected")) sources.push_back(e.data["source"].get<std::string>());
    // The vector keeps the order of the refusals. The accepted values 5 and 5000 add no event, so
    // there are exactly two entries.
    EXPECT_EQ(sources, (std::vector<std::string>{"experiment_change", "override"}));
}

// A bad text is quoted in the error event and the load trace by its first bytes only.
TEST_F(RemoteConfigTest, ABadRemoteTextIsQuotedByItsFirstBytes) {
    // The array is never closed, so half a megabyte of digits arrives as text that cannot be
    // parsed.
    server_.Route(kConfigPath, {200, "{\"exp_num\": [" + std::string(500'000, '1')});
    auto loader = Load(server_.BaseUrl());
    ASSERT_EQ(events_.Named("config.remote_error").size(), 1u);
    const std::string quoted = events_.Named("config.remote_error")[0].data["json"].get<std::string>();
    // The limit leaves some room above the quoted bytes but is far below the 500,000 digits sent.
    EXPECT_LT(quoted.size(), 1100u);
    // rfind with start position 0 can match only at the beginning, so this checks that the quote
    // starts with the text's first bytes.
    EXPECT_EQ(quoted.rfind("{\"exp_num\": [111", 0), 0u);
    ASSERT_EQ(events_.Named("config.load_complete").size(), 1u);
    // The closing event carries the load trace, which would exceed this limit if it held the whole
    // text even once.
    EXPECT_LT(events_.Named("config.load_complete")[0].data.dump().size(), 100'000u);
}
