// Run, session, record and transmit numbers across two simulated runs of one install.
#include "framework/state/InfraStateLogic.h"
#include "tests/framework/state/StateTestSupport.h"

#include <cstdint>
#include <memory>

using namespace Zantic::Zanlib;

namespace {

// The fields FillBeaconTimings writes.
struct Record {
    int64_t time_ms = 0;
    std::string local_time, local_date;
    int32_t record_num = -1, session_num = -1;
    int64_t session_ms = 0, game_ms = 0, run_ms = 0, record_age_ms = 0, session_screen_ms = 0, game_screen_ms = 0;
};

class InfraStateTest : public statetest::PrefsFixture {
protected:
    // A new run of the same install: fresh state and numbering over the saved store.
    void NewRun() {
        infra_.reset();
        Reopen();
        InfraStateLogic::ResetForNewRun();
        infra_ = std::make_unique<InfraState>();
    }
    void SetUp() override {
        statetest::PrefsFixture::SetUp();
        InfraStateLogic::ResetForNewRun();
        infra_ = std::make_unique<InfraState>();
    }
    void TearDown() override {
        infra_.reset();
        InfraStateLogic::SessionTimesProvider = nullptr;
        statetest::PrefsFixture::TearDown();
    }
    std::unique_ptr<InfraState> infra_;
};

TEST_F(InfraStateTest, NumbersContinueAcrossRuns) {
    const int64_t t0 = 1700000000000;
    EXPECT_EQ(InfraStateLogic::CurrentRunNumber(), -1);
    RunStartInfo info = InfraStateLogic::MarkRunStart("1.2.0", t0);
    EXPECT_EQ(info.runNum, 0);
    EXPECT_EQ(info.installId, std::to_string(t0));
    EXPECT_EQ(info.installVer, "1.2.0");
    EXPECT_EQ(infra_->RunsSeen.Value(), 1);
    EXPECT_EQ(InfraStateLogic::SessionNumber(), 0);
    EXPECT_EQ(infra_->SessionsSeen.Value(), 1);
    InfraStateLogic::AdvanceSessionNumber();
    EXPECT_EQ(InfraStateLogic::SessionNumber(), 1);
    EXPECT_EQ(infra_->SessionsSeen.Value(), 2);
    EXPECT_EQ(InfraStateLogic::GetRecordNumAndAdvance(), 0);
    EXPECT_EQ(InfraStateLogic::GetRecordNumAndAdvance(), 1);
    EXPECT_EQ(infra_->RecordsSent.Value(), 2);
    EXPECT_EQ(InfraStateLogic::GetTransmitNumAndAdvance(), 0);
    EXPECT_EQ(Store().GetInt("last_session_num"), 2);

    NewRun();
    info = InfraStateLogic::MarkRunStart("1.3.0", t0 + 86400000);
    EXPECT_EQ(info.runNum, 1);
    EXPECT_EQ(info.installId, std::to_string(t0));  // first run's time stays
    EXPECT_EQ(info.installVer, "1.2.0");            // earliest version stays
    EXPECT_EQ(InfraStateLogic::SessionNumber(), 2);
    EXPECT_EQ(InfraStateLogic::GetRecordNumAndAdvance(), 2);
    EXPECT_EQ(InfraStateLogic::GetTransmitNumAndAdvance(), 1);
}

TEST_F(InfraStateTest, BeaconTimingsOfARecord) {
    const int64_t t0 = 1700000000000;
    InfraStateLogic::MarkRunStart("1.0", t0);
    InfraStateLogic::SessionTimesProvider = [] { return SessionTimes{1700000030000, 500, 7, 8}; };
    std::tm local{};
    local.tm_year = 2024 - 1900; local.tm_mon = 1; local.tm_mday = 3;
    local.tm_hour = 14; local.tm_min = 5; local.tm_sec = 9;
    Record r;
    InfraStateLogic::FillBeaconTimings(r, t0 + 60000, local);
    EXPECT_EQ(r.time_ms, t0 + 60000);
    EXPECT_EQ(r.local_time, "14:05:09");
    EXPECT_EQ(r.local_date, "2024-02-03");
    EXPECT_EQ(r.record_num, 0);
    EXPECT_EQ(r.session_num, 0);
    EXPECT_EQ(r.session_ms, 30000);
    EXPECT_EQ(r.game_ms, 500);
    EXPECT_EQ(r.run_ms, 60000);
    EXPECT_EQ(r.record_age_ms, 60000);
    EXPECT_EQ(r.session_screen_ms, 7);
    EXPECT_EQ(r.game_screen_ms, 8);
}

TEST_F(InfraStateTest, SingleInstanceAndStoredKeys) {
    EXPECT_EQ(InfraState::Instance, infra_.get());
    EXPECT_THROW(InfraState second, InvalidOperationError);
    EXPECT_EQ(InfraState::Instance, infra_.get());
    EXPECT_EQ(infra_->MusicEnabled.SettingName(), "game.music.enabled");
    EXPECT_EQ(infra_->AudioEnabled.SettingName(), "audio.enabled");
    EXPECT_EQ(infra_->HapticEnabled.SettingName(), "haptic.enabled");
    EXPECT_EQ(infra_->CountryCode.SettingName(), "game.country_code");
    EXPECT_EQ(infra_->WinCountSinceLastAd.Value(), 999);
    EXPECT_EQ(infra_->AdsDisabledForNoConnectivity.Value(), "unknown");
    infra_->GameMs = int64_t{5};
    EXPECT_EQ(Store().GetString("zantic_long_game.game_ms"), "5");
}

TEST_F(InfraStateTest, ConfiguredDefaultAppliesUntilFirstSet) {
    auto saved = InfraStateDefaults::AudioOnDefault;
    InfraStateDefaults::AudioOnDefault = [] { return false; };
    EXPECT_FALSE(infra_->AudioEnabled.Value());
    EXPECT_FALSE(Store().HasKey("audio.enabled"));
    InfraStateDefaults::AudioOnDefault = saved;
}

} // namespace

namespace {

// A run killed right after start must not come back as a new install or reuse its run number:
// the run-start values are on disk as soon as they are marked, without any save by the caller.
TEST_F(InfraStateTest, RunStartValuesReachDiskAtOnce) {
    const int64_t t0 = 1700000000000;
    (void)InfraStateLogic::MarkRunStart("1.2.0", t0);
    EXPECT_FALSE(Store().IsDirty());
    engine::PrefsStore onDisk;  // a second connection reads only what was committed
    ASSERT_TRUE(onDisk.Open(dir_ / "prefs").persistent);
    EXPECT_EQ(onDisk.GetString("zantic_long_first_run_unix_time_ms"), std::to_string(t0));
    EXPECT_EQ(onDisk.GetInt("runs_seen"), 1);
    EXPECT_EQ(onDisk.GetString("game.earliest_version"), "1.2.0");

    // Numbers handed out later reach disk when their owner saves them (the sender does, before a post).
    EXPECT_EQ(InfraStateLogic::GetRecordNumAndAdvance(), 0);
    EXPECT_EQ(InfraStateLogic::GetTransmitNumAndAdvance(), 0);
    EXPECT_TRUE(InfraStateLogic::SaveNumbers());
    onDisk.Close();
    ASSERT_TRUE(onDisk.Open(dir_ / "prefs").persistent);
    EXPECT_EQ(onDisk.GetInt("records_sent"), 1);
    EXPECT_EQ(onDisk.GetInt("transmits_sent"), 1);
}

} // namespace

namespace {

// A stored count at any value of its type, as a damaged or edited store may hold it, numbers
// the run on without overflow: the count read is the session number, the next one is stored,
// and a second read gives the same number.
TEST_F(InfraStateTest, StoredSessionCountAtTheEdgesOfItsTypeWraps) {
    struct Case {
        int32_t stored, next;
    };
    const Case cases[] = {
        {INT32_MAX, INT32_MIN}, {-1, 0}, {-2, -1}, {INT32_MIN, INT32_MIN + 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        infra_->SessionsSeen = c.stored;
        NewRun();
        EXPECT_EQ(InfraStateLogic::SessionNumber(), c.stored);
        EXPECT_EQ(InfraStateLogic::SessionNumber(), c.stored);
        EXPECT_EQ(infra_->SessionsSeen.Value(), c.next);
        InfraStateLogic::AdvanceSessionNumber();
        EXPECT_EQ(InfraStateLogic::SessionNumber(), c.next);
    }
}

} // namespace
