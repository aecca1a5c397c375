// OutsideJsonTest.cpp: every outside JSON text of the configuration, the bandit and the level
// map goes through the one entry with its limits: a text nested far too deep (the shape that
// overflowed the stack in recursive copies and dumps) is refused on the input's usual error path,
// and the start-up goes on with what it has.
#include "framework/base/AsyncUtils.h"
#include "framework/state/ConfigSettings.h"
#include "framework/state/InfraState.h"
#include "framework/state/Mab.h"
#include "framework/state/RemoteConfig.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/base/BaseTestSupport.h"
#include "tests/framework/state/ConfigTestSupport.h"
#include "tests/framework/state/StateTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include "engine/core/JsonInput.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zantic::Zanlib;
using configtest::EventRecorder;
using configtest::TestConfig;

namespace {

const char* kConfigPath = "/solvane/config.android.json";

// A JSON value nested `depth` arrays deep.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The shape the fuzzers found: one member nested 60,000 deep.
std::string DeepObject(const std::string& member) { return "{\"" + member + "\":" + Nested(60000) + "}"; }

class OutsideJsonTest : public statetest::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        engine::Scheduler::Main().Reset();
        AsyncUtils::InitOnMainThread();
        RemoteConfigBase::ResetProcessState();
        StorageUtils::SetDataPath(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "res");
        TextResources::SetRoot(dir_ / "res");
        TextResources::SetPlatform("android");
        std::ofstream(dir_ / "res" / "config.android") << configtest::ShippedWith(configtest::TestKeys());
        infra_ = std::make_unique<InfraState>();
        infra_->EarliestVersion = std::string("1.0");
    }
    void TearDown() override {
        infra_.reset();
        PrefsFixture::TearDown();
    }
    std::unique_ptr<RemoteConfig<TestConfig>> Load() {
        RemoteConfigOptions o;
        o.configUri = server_.BaseUrl() + kConfigPath;
        o.mabRootUrl = server_.BaseUrl() + "/";
        o.hostname = "host1";
        o.env = "test";
        o.appVersion = "1.0";
        auto loader = std::make_unique<RemoteConfig<TestConfig>>(o);
        EXPECT_TRUE(basetest::PumpUntil([&] { return loader->LoadTask().IsCompleted(); }));
        return loader;
    }
    void WriteData(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "data" / (name + ".json"), std::ios::binary) << text;
    }

    testsupport::LoopbackServer server_;
    EventRecorder events_;
    std::unique_ptr<InfraState> infra_;
};

} // namespace

TEST_F(OutsideJsonTest, SettingsNestedTooDeepAreRefusedBeforeTheyAreRead) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a deep value", DeepObject("exp_num")},
        {"a deep _version", DeepObject("_version")},
        {"a deep top level", Nested(60000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)ReadSimplifiedConfigSettingsJson(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const engine::JsonInputError& e) {
            EXPECT_EQ(e.Reason(), engine::JsonRefusalReason::TooDeep);
        }
    }
}

// Remote settings, a cached file and a sticky file of that shape, all at once: each is reported
// on its own path and the run keeps the shipped values (the sticky file still marks an existing
// user).
TEST_F(OutsideJsonTest, DeepRemoteCachedAndStickyTextsLeaveTheShippedConfiguration) {
    server_.Route(kConfigPath, {200, DeepObject("exp_num")});
    WriteData("CachedConfigSettings", DeepObject("propSettings"));
    WriteData("StickyConfigValues", DeepObject("exp_num"));
    auto loader = Load();
    ASSERT_TRUE(loader->GetConfig());
    EXPECT_EQ(loader->GetConfig()->exp_num, 1);
    EXPECT_TRUE(events_.Has("config.remote_error"));
    EXPECT_TRUE(events_.Has("config.local_cache_error"));
    EXPECT_TRUE(events_.Has("config.local_error"));
    EXPECT_TRUE(events_.Has("config.load_complete"));
    EXPECT_TRUE(loader->StickyValuesFileExists());
}

TEST_F(OutsideJsonTest, DeepBanditFileIsRefused) {
    EXPECT_THROW((void)MabData::Parse(DeepObject("segment_experiments")), nlohmann::json::exception);
    const std::string atTheLimit = "{\"mab_name\":\"m\",\"segment_experiments\":{}}";
    EXPECT_EQ(MabData::Parse(atTheLimit).mab_name, "m");
}
