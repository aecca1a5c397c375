// The scripted ad network and the two SDK stand-ins on it: scripts by key, timed answers,
// delivery modes, the presenter, and the SDKs' own rules (self-loading rewarded videos, banners
// that show on load, destroyed objects that stay silent).
#include "engine/async/Scheduler.h"
#include "engine/sdk/MediationSdk.h"
#include "engine/sdk/MobileAdsSdk.h"
#include "engine/sdk/SimAdNetwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace engine;
using O = SimShow::Outcome;

// Both SDK objects, the presenter pointer and the main Scheduler are shared by the whole process,
// so they are put back to a known state before and after each test.
class SimAdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scheduler::Main().Reset();
        MainThread::Init();
        SimMediationSdk::Shared().Reset();
        SimMobileAdsSdk::Shared().Reset();
        SimAdNetwork::SetPresenter(nullptr);
    }
    void TearDown() override {
        // The presenter is a local of the test body and is already destroyed by now, so the
        // pointer is cleared before the resets can reach it.
        SimAdNetwork::SetPresenter(nullptr);
        SimMediationSdk::Shared().Reset();
        SimMobileAdsSdk::Shared().Reset();
        Scheduler::Main().Reset();
    }
    // One frame `dt` real seconds later.
    void Frame(double dt = 0.1) {
        // The clock accumulates in time_ across calls; scaled and real time advance by the same
        // dt.
        time_.frame++;
        time_.realTime += dt;
        time_.scaledTime += dt;
        Scheduler::Main().RunFrame(time_);
    }
    void Run(double seconds) {
        // The 1e-9 absorbs rounding in the summed t. For Run(0.9), nine additions of 0.1 give
        // slightly less than 0.9, and without the slack a tenth frame would run.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) Frame();
    }
    FrameTime time_;
};

TEST_F(SimAdNetworkTest, ScriptsQueueByUnitThenByKindThenFallBackToTheDefault) {
    SimAdNetwork net("Test");
    // Inline answers arrive inside Load itself, so the results can be compared without running a
    // frame.
    net.SetDelivery(SimDelivery::Inline);
    net.ScriptLoad(SimAdKind::Interstitial, SimLoad::Fail("unit"), "u1");
    net.ScriptLoad(SimAdKind::Interstitial, SimLoad::Fail("kind"));
    net.SetDefaultLoad(SimAdKind::Interstitial, SimLoad::Fail("default"));
    std::vector<std::string> got;
    auto record = [&](bool ok, const std::string& m) { got.push_back(ok ? "ok" : m); };
    // Each script is used up by one load. This call takes "kind", the first u1 load takes "unit",
    // and the second u1 load finds nothing queued and gets "default".
    net.Load(SimAdKind::Interstitial, "u2", record); // not u1: the kind's queue
    net.Load(SimAdKind::Interstitial, "u1", record);
    net.Load(SimAdKind::Interstitial, "u1", record); // both queues empty: the default
    net.Load(SimAdKind::Rewarded, "u1", record);     // another kind: its own default, success
    EXPECT_EQ(got, (std::vector<std::string>{"kind", "unit", "default", "ok"}));
}

TEST_F(SimAdNetworkTest, TimedAnswersComeWithTheFramesAndNeverMeansNever) {
    SimAdNetwork net("Test");
    // Scripts of one kind are taken in the order queued: the first load gets the one-second
    // success, the second gets Never. After 0.9 s nothing has come, after 1.2 s one answer has,
    // and a further 100 s brings no second.
    net.ScriptLoad(SimAdKind::Rewarded, SimLoad::Succeed(1));
    net.ScriptLoad(SimAdKind::Rewarded, SimLoad::Never());
    int answers = 0;
    net.Load(SimAdKind::Rewarded, "", [&](bool, const std::string&) { ++answers; });
    net.Load(SimAdKind::Rewarded, "", [&](bool, const std::string&) { ++answers; });
    Run(0.9);
    EXPECT_EQ(answers, 0);
    Run(0.3);
    EXPECT_EQ(answers, 1);
    Run(100);
    EXPECT_EQ(answers, 1);
}

TEST_F(SimAdNetworkTest, WorkerDeliveryKeepsTheOrderOnTheSdksOwnThread) {
    SimAdNetwork net("Test");
    net.SetDelivery(SimDelivery::WorkerThread);
    // Guards order, which the worker appends to while this thread polls its size.
    std::mutex mu;
    std::vector<int> order;
    std::atomic<bool> offMain{true};
    for (int i = 0; i < 50; ++i)
        net.Deliver([&, i] {
            if (MainThread::IsMainThread()) offMain = false;
            std::lock_guard lock(mu);
            order.push_back(i);
        });
    // Polls up to 200 times with 5 ms sleeps, roughly a second at least, and leaves early once all
    // 50 are in. The lock sits in an inner block so that it is released during the sleep and the
    // worker can append.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(mu);
            if (order.size() == 50) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(mu);
    // An assert, so that a timeout ends the test before the loop below indexes past the end.
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_TRUE(offMain);
}

TEST_F(SimAdNetworkTest, ShowCoursesInOrder) {
    struct Row {
        SimShow show;
        SimAdKind kind;
        // The expected callbacks in order, joined by spaces; an empty string means none came.
        const char* course;
    };
    SimShow clicked = SimShow::Of(O::Complete);
    // The extras have a fixed place in the course: paid and clicked follow opened, and leaving the
    // app comes before closed.
    clicked.click = clicked.leaveApp = true;
    clicked.paid = SimPaid{10, "USD", "Precise", std::nullopt};
    const std::vector<Row> rows = {
        {SimShow::Of(O::Complete), SimAdKind::Interstitial, "opened closed"},
        {SimShow::Of(O::Complete), SimAdKind::Rewarded, "opened rewarded closed"},
        {SimShow::Of(O::RewardThenClose), SimAdKind::Rewarded, "opened rewarded closed"},
        {SimShow::Of(O::CloseThenReward), SimAdKind::Rewarded, "opened closed rewarded"},
        {SimShow::Of(O::CloseNoReward), SimAdKind::Rewarded, "opened closed"},
        {SimShow::Fail("gone"), SimAdKind::Rewarded, "failed:gone"},
        {SimShow::Of(O::NeverClose), SimAdKind::Rewarded, "opened"},
        {SimShow::Of(O::NoAnswer), SimAdKind::Rewarded, ""},
        {SimShow::Of(O::Present, 2), SimAdKind::Rewarded, "opened rewarded closed"},
        {clicked, SimAdKind::Interstitial, "opened paid clicked left closed"},
    };
    for (const Row& r : rows) {
        // A new network for each row keeps one row's script from leaking into the next.
        SimAdNetwork net("Test");
        std::string course;
        auto add = [&](const std::string& s) { course += (course.empty() ? "" : " ") + s; };
        SimShowListener l;
        l.opened = [&] { add("opened"); };
        l.paid = [&](const SimPaid&) { add("paid"); };
        l.clicked = [&] { add("clicked"); };
        l.leftApp = [&] { add("left"); };
        l.rewarded = [&](const std::string&, double) { add("rewarded"); };
        l.closed = [&] { add("closed"); };
        l.failed = [&](const std::string& m) { add("failed:" + m); };
        net.ScriptShow(r.kind, r.show);
        net.Show(r.kind, "", l);
        // Long enough for the timed rows to finish. SetUp left no presenter installed, so the
        // Present row has to open, reward and close by itself.
        Run(3);
        EXPECT_EQ(course, r.course);
    }
}

// A presenter that records and lets the test close the ad.
class RecordingPresenter : public ISimAdPresenter {
public:
    // Copies the presentation and keeps both callbacks, so the test can act as the player later by
    // calling click and close.
    void Present(const SimAdPresentation& ad, std::function<void()> clicked, std::function<void(bool)> closed) override {
        shown.push_back(ad);
        click = std::move(clicked);
        close = std::move(closed);
    }
    // Records the network name with + for shown and - for hidden, as in "Mediation+".
    void SetBannerVisible(const std::string& network, bool visible) override { banners.push_back(network + (visible ? "+" : "-")); }
    std::vector<SimAdPresentation> shown;
    std::function<void()> click;
    std::function<void(bool)> close;
    std::vector<std::string> banners;
};

TEST_F(SimAdNetworkTest, APresentedRewardedVideoPaysOnlyWhenWatchedToTheEndAndClosesOnce) {
    RecordingPresenter p;
    SimAdNetwork::SetPresenter(&p);
    for (bool watched : {false, true}) {
        SimAdNetwork net("Test");
        std::string course;
        SimShowListener l;
        l.rewarded = [&](const std::string&, double) { course += "R"; };
        l.closed = [&] { course += "C"; };
        l.clicked = [&] { course += "K"; };
        // Nothing is scripted, and the default show goes to the presenter within this call. shown
        // keeps growing over the passes, hence back() below.
        net.Show(SimAdKind::Rewarded, "", l);
        ASSERT_FALSE(p.shown.empty());
        EXPECT_EQ(p.shown.back().kind, SimAdKind::Rewarded);
        EXPECT_EQ(p.shown.back().rewardName, "coins");
        EXPECT_DOUBLE_EQ(p.shown.back().seconds, SimAdNetwork::kDefaultPresentSeconds);
        // Ten seconds pass without any event: with a presenter, time alone does not close the ad.
        Run(10);
        EXPECT_EQ(course, "") << "the player decides";
        p.click();
        p.close(watched);
        // The second close must be ignored. In the unwatched pass it claims true, so honouring it
        // would add a reward and a second C to the expected "KC".
        p.close(true);
        EXPECT_EQ(course, watched ? "KRC" : "KC");
    }
}

TEST_F(SimAdNetworkTest, MediationRewardedVideosLoadThemselvesAndBannersShowOnLoad) {
    RecordingPresenter p;
    SimAdNetwork::SetPresenter(&p);
    SimMediationSdk& sdk = SimMediationSdk::Shared();
    // With inline delivery the whole test runs without a frame: loads and shows are answered
    // inside the calls that start them.
    sdk.Network().SetDelivery(SimDelivery::Inline);
    std::vector<std::string> events;
    MediationCallbacks cb;
    cb.rewardedAvailabilityChanged = [&](bool a) { events.push_back(a ? "available" : "unavailable"); };
    cb.bannerLoaded = [&] { events.push_back("banner"); };
    cb.rewardedClosed = [&] { events.push_back("closed"); };
    sdk.SetCallbacks(cb);
    sdk.Init("key");
    // No load was asked for; Init fetched the first rewarded video itself.
    EXPECT_TRUE(sdk.IsRewardedVideoAvailable());
    sdk.Network().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::CloseNoReward));
    sdk.ShowRewardedVideo(std::nullopt);
    EXPECT_TRUE(sdk.IsRewardedVideoAvailable()) << "reloaded after the close";
    // Showing uses up the loaded video, so availability drops before closed is reported, and the
    // automatic reload raises it again.
    EXPECT_EQ(events, (std::vector<std::string>{"available", "unavailable", "closed", "available"}));
    sdk.LoadBanner(MediationBannerSize::Smart, BannerPosition::Bottom);
    // Visible without a DisplayBanner call: loading is enough to show it.
    EXPECT_TRUE(sdk.BannerVisible());
    EXPECT_EQ(p.banners, (std::vector<std::string>{"Mediation+"}));
    sdk.DestroyBanner();
    sdk.DisplayBanner();
    EXPECT_FALSE(sdk.BannerVisible()) << "a destroyed banner does not come back";
    EXPECT_EQ(sdk.Network().Log().Names().front(), "SetCallbacks");
}

TEST_F(SimAdNetworkTest, ADestroyedMobileAdRaisesNothingMore) {
    SimMobileAdsSdk& sdk = SimMobileAdsSdk::Shared();
    // A one-second load, so it is still pending when the ad is destroyed below.
    sdk.Network().ScriptLoad(SimAdKind::Interstitial, SimLoad::Succeed(1));
    MobileAdRef ad = sdk.CreateInterstitial("unit");
    int loaded = 0;
    MobileAdEvents e;
    e.loaded = [&](const MobileAdRef& sender) {
        ++loaded;
        EXPECT_EQ(sender, ad);
    };
    ad->SetEvents(e);
    ad->Load({});
    ad->Destroy();
    // Runs past the moment the answer was due, which is what proves it was suppressed rather than
    // late.
    Run(2);
    EXPECT_EQ(loaded, 0);
    // Same unit id but a new object. The one script is used up, so this load takes the default and
    // answers within 0.2 s.
    MobileAdRef other = sdk.CreateInterstitial("unit");
    MobileAdEvents e2;
    MobileAdRef sender;
    e2.loaded = [&](const MobileAdRef& s) { sender = s; };
    other->SetEvents(e2);
    other->Load({});
    Run(0.2);
    EXPECT_EQ(sender, other) << "events carry their own object";
    EXPECT_TRUE(other->IsLoaded());
    EXPECT_EQ(loaded, 0);
    // The destroyed ad still counts in Created().
    EXPECT_EQ(sdk.Created().size(), 2u);
}

} // namespace
