// Windows and the base UI system: one resolve per showing that never leaves an awaiter hanging,
// rewarded closes, toggle bindings released with their window, the busy overlay's count, the
// privacy notice's table and the HUD in record mode.
#include "tests/framework/ui/UIFixture.h"

#include "engine/ui/Selectable.h"
#include "framework/state/InfraState.h"
#include "framework/ui/BaseUISystem.h"
#include "framework/ui/ZWindow.h"

using namespace Zantic::Zanlib;
using namespace uifwtest;

namespace {

// Follows windows through their life: activation arms a wait, Close hides the window and stores
// its result, and a later frame resolves the task. The same mechanism then carries rewarded ads,
// the privacy notice and ShowAndWait in the base UI system. Further tests cover state that
// outlives one window: property listeners, a busy counter shared by all markers, and the
// record-mode switches. Where a check stands before a Step, its place matters, since it shows what
// happens inside the call and what only happens in a frame.
class WindowsTest : public UIFixture {
protected:
    // A window authored hidden, as screens are.
    ZWindow& MakeWindow(const std::string& name = "Window") {
        engine::SceneObject& o = MakeObject(name);
        // Deactivated before the component is added, so the window sees no activation until the
        // test makes one.
        o.SetActive(false);
        return o.AddComponent<ZWindow>();
    }
};

TEST_F(WindowsTest, CompletionResolvesOnceAfterTheCloseAndNeverInsideIt) {
    ZWindow& w = MakeWindow();
    auto never = w.WaitForCompletion();
    ASSERT_TRUE(never.IsCompleted());  // never activated: false at once
    EXPECT_FALSE(never.Result());

    w.Owner().SetActive(true);
    auto first = w.WaitForCompletion();
    EXPECT_FALSE(first.IsCompleted());
    w.Close(true);
    EXPECT_FALSE(w.Owner().ActiveSelf());     // no animation: hidden at once
    EXPECT_FALSE(first.IsCompleted());        // waiters resume later, not inside Close
    // The first close stored true and this one overwrites it with false before the waiters resume,
    // so they get false.
    w.Close(false);                           // a second close while closing only sets the flag
    Step();
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(first.Result());             // the flag as it was when it resolved
    // Once a showing has resolved, a new wait completes at once with the last result instead of
    // waiting for the next showing.
    auto after = w.WaitForCompletion();
    ASSERT_TRUE(after.IsCompleted());
    EXPECT_FALSE(after.Result());

    // Activation arms a fresh wait; without that the old finished result would be returned again.
    w.Owner().SetActive(true);
    auto second = w.WaitForCompletion();
    EXPECT_FALSE(second.IsCompleted());       // the next showing waits again
    w.Close(true);
    Step();
    EXPECT_TRUE(second.Result());
    EXPECT_TRUE(w.WaitForCompletion().Result());
}

TEST_F(WindowsTest, NoAwaiterHangsWhenTheWindowIsShownAgainOrDestroyed) {
    ZWindow& w = MakeWindow();
    w.Owner().SetActive(true);
    auto first = w.WaitForCompletion();
    // Hidden by something else and shown again: the earlier showing's waiters hear false.
    w.Owner().SetActive(false);
    w.Owner().SetActive(true);
    // Checked without a Step: showing the window again resolves the earlier wait on the spot.
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(first.Result());
    auto second = w.WaitForCompletion();
    // Activating an active window arms nothing new.
    w.Owner().SetActive(true);
    EXPECT_FALSE(second.IsCompleted());
    // Set directly, without Close, to show that destruction hands the waiters the flag as it
    // stands rather than a fixed false.
    w.closeWithActionDone = true;
    engine::DestroyImmediate(&w.Owner());
    // Also resolved without a frame, since a destroyed window has no later frame in which to do
    // it.
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_TRUE(second.Result());
}

TEST_F(WindowsTest, RewardedCloseDeliversTheAdsOutcomeAndShowAndWaitKeepsTheChoice) {
    BaseUISystem& ui = Make<BaseUISystem>("UI");
    ZWindow& w = MakeWindow("Unlock");
    std::vector<std::string> asked;
    UIHooks hooks;
    hooks.gameRewarded = [&asked](const std::string& source) {
        asked.push_back(source);
        // An already finished task, so the whole rewarded close runs inside the call and the ad
        // task is complete on return.
        return engine::Task<bool>::FromResult(false);  // not watched to the end
    };
    UIHooks::Install(hooks);
    auto shown = ui.ShowAndWait(w.Owner());
    EXPECT_TRUE(w.Owner().ActiveSelf());
    auto ad = w.AwaitRewardedAdAndClose("unlock_level_set");
    ASSERT_TRUE(ad.IsCompleted());
    EXPECT_FALSE(ad.Result());
    // The caller of AwaitRewardedAdAndClose has its answer already, but ShowAndWait waits on the
    // window's completion, which needs a frame.
    Step();
    ASSERT_TRUE(shown.IsCompleted());
    EXPECT_FALSE(shown.Result());
    // Says that the player chose the ad, not that it was watched: the outcome is false and this is
    // still true.
    EXPECT_TRUE(w.RVChosen);
    // Copied to the UI system because the window's own flag is reset at its next activation.
    EXPECT_TRUE(ui.LastRVChosen);
    EXPECT_EQ(asked, (std::vector<std::string>{"unlock_level_set"}));

    // A failing request reaches the caller and the window stays open.
    hooks.gameRewarded = [](const std::string&) {
        return engine::Task<bool>::FromException(std::make_exception_ptr(std::runtime_error("no ads")));
    };
    UIHooks::Install(hooks);
    // This showing resets RVChosen, so finding it true further down means the failing request set
    // it again.
    auto again = ui.ShowAndWait(w.Owner());
    auto failing = w.AwaitRewardedAdAndClose("skip_level");
    ASSERT_TRUE(failing.IsFaulted());
    // Result rethrows the stored exception, so a caller must be ready for it and close the window
    // itself.
    EXPECT_THROW(failing.Result(), std::runtime_error);
    EXPECT_TRUE(w.Owner().ActiveSelf());
    EXPECT_TRUE(w.RVChosen);
    w.Close();
    Step();
    EXPECT_FALSE(again.Result());
}

TEST_F(WindowsTest, ShowAndWaitFillsTheWindowAfterItsActivationReset) {
    BaseUISystem& ui = Make<BaseUISystem>("UI");
    ZWindow& w = MakeWindow("Settings");
    // A leftover from an earlier showing, which the activation has to clear.
    w.RVChosen = true;
    // The callback runs after the activation, so what it fills in isn't wiped by the reset.
    auto shown = ui.ShowAndWait<ZWindow>(w.Owner(), [](ZWindow& win) {
        EXPECT_FALSE(win.RVChosen);  // already reset by the activation
        win.closeWithActionDone = true;
    });
    w.Close(true);
    Step();
    EXPECT_TRUE(shown.Result());
    EXPECT_FALSE(ui.LastRVChosen);
}

TEST_F(WindowsTest, ToggleBindingFollowsBothWaysAndEndsWithTheWindow) {
    ZWindow& w = MakeWindow("Settings");
    auto& toggle = Make<engine::ui::Toggle>("Toggle");
    BoolStateProperty prop(nullptr, "ui_test.snap");
    prop.SetValue(true);
    // Binding copies the property into the toggle at once, so the property's value wins over the
    // toggle's initial one.
    w.BindToggleWithState(toggle, prop);
    EXPECT_TRUE(toggle.isOn);
    prop.SetValue(false);
    EXPECT_FALSE(toggle.isOn);
    toggle.SetIsOn(true);
    EXPECT_TRUE(prop.Value());
    // Counted relative to now, so the check doesn't depend on what else listens to the property.
    const size_t listeners = prop.OnChange.Count();
    // The property is a local that ends before TearDown destroys the toggle, so the window must
    // cut both directions of the binding when it goes.
    engine::DestroyImmediate(&w.Owner());
    EXPECT_EQ(prop.OnChange.Count(), listeners - 1);  // the property outlives the window
    // The toggle is still alive, but its change no longer reaches the property, which keeps the
    // true set above.
    toggle.SetIsOn(false);
    EXPECT_TRUE(prop.Value());
    prop.SetValue(false);  // no window behind it any more: nothing to reach
}

TEST_F(WindowsTest, BusyOverlayShowsOnceForNestedMarkersAndHidesAfterTheLast) {
    BaseUISystem& ui = Make<BaseUISystem>("UI");
    EXPECT_FALSE(ui.IsBusy());  // no overlay set
    engine::SceneObject& busy = MakeObject("Busy");
    busy.SetActive(false);
    ui.BusyCanvas = &busy;
    {
        auto outer = BaseUISystem::Busy(true);
        EXPECT_TRUE(ui.IsBusy());
        {
            // Markers share one static counter: the overlay stays up while it is above zero, so 2
            // drops to 1 at the end of this scope and the overlay remains.
            auto inner = BaseUISystem::Busy(true);
            EXPECT_EQ(BusyMarker::busyCounter(), 2);
            // A false condition yields a null marker that counts nothing, so callers can hold the
            // result without a branch of their own.
            auto none = BaseUISystem::Busy(false);
            EXPECT_EQ(none, nullptr);
        }
        EXPECT_TRUE(ui.IsBusy());
        outer->Dispose();
        EXPECT_FALSE(ui.IsBusy());
        outer->Dispose();  // once only
        EXPECT_EQ(BusyMarker::busyCounter(), 0);
    }
    // The destructor of outer has run after two Dispose calls, and the count is still 0 rather
    // than negative: a marker gives back its share once.
    EXPECT_EQ(BusyMarker::busyCounter(), 0);
}

// ---------------------------------------------------------------- privacy notice

struct PrivacyCase {
    const char* name;
    bool privacySystem;
    ConsentState consent;
    // An unknown region is treated like the EEA, so the notice shows.
    engine::EeaRegionState region;
    // Extends the notice to players outside the EEA; it doesn't bring it back for those who have
    // already answered.
    bool forAll;
    bool shows;
};

class PrivacyNoticeTest : public WindowsTest, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(PrivacyNoticeTest, NoticeShowsByTheTableAndAnyCloseGrantsConsent) {
    const PrivacyCase& c = GetParam();
    Conf()->privacy_system = c.privacySystem;
    Conf()->privacy_notice_for_all = c.forAll;
    PrivacySystem::SetHooks({[] { return true; }});
    // The region answer is scripted and the consent set before the creation step, so that step
    // already works with the row's values.
    engine::MobileServices::ScriptEeaAnswer(c.region, std::string("Test"));
    PrivacySystem::ConsentStatus().SetValue(c.consent);
    PrivacySystem::RunCreationStep();
    BaseUISystem& ui = Make<BaseUISystem>("UI");
    ZWindow& notice = MakeWindow("PrivacyNotice");
    ui.PrivacyNoticeCanvas = &notice.Owner();
    const int checksBefore = engine::MobileServices::EeaCheckCount();
    auto done = ui.DoPrivacyNotice();
    // A few frames let the region check answer before the notice is judged shown or not.
    Steps(3);
    EXPECT_EQ(notice.Owner().ActiveSelf(), c.shows) << c.name;
    if (c.shows) {
        EXPECT_FALSE(done.IsCompleted());
        notice.Close(false);  // dismissed: still acceptance
        Steps(2);
        EXPECT_EQ(PrivacySystem::ConsentStatus().Value(), ConsentState::Granted);
        EXPECT_EQ(CountOf("privacy.user_accept"), 1u);
        EXPECT_EQ(CountOf("privacy.show_prompt"), 1u);
    } else {
        // When nothing is shown, consent must stay as it was: a revoked player isn't quietly
        // turned into a granted one.
        EXPECT_EQ(PrivacySystem::ConsentStatus().Value(), c.consent) << c.name;
        EXPECT_EQ(CountOf("privacy.show_prompt"), 0u) << c.name;
    }
    // The task ends in both branches, so startup code awaiting the notice goes on even when none
    // was needed.
    ASSERT_TRUE(done.IsCompleted()) << c.name;
    EXPECT_FALSE(done.IsFaulted()) << c.name;
    (void)checksBefore;
}

// Only unknown consent with the system on can show the notice. Region and forAll then decide:
// outside is skipped, while outside_for_all has the same region and shows.
INSTANTIATE_TEST_SUITE_P(
    Table, PrivacyNoticeTest,
    ::testing::Values(PrivacyCase{"off", false, ConsentState::Unknown, engine::EeaRegionState::Unknown, false, false},
                      PrivacyCase{"granted", true, ConsentState::Granted, engine::EeaRegionState::InEEA, false, false},
                      PrivacyCase{"revoked", true, ConsentState::Revoked, engine::EeaRegionState::InEEA, false, false},
                      PrivacyCase{"outside", true, ConsentState::Unknown, engine::EeaRegionState::NotInEEA, false, false},
                      PrivacyCase{"outside_for_all", true, ConsentState::Unknown, engine::EeaRegionState::NotInEEA, true, true},
                      PrivacyCase{"unknown", true, ConsentState::Unknown, engine::EeaRegionState::Unknown, false, true},
                      PrivacyCase{"eea", true, ConsentState::Unknown, engine::EeaRegionState::InEEA, false, true}),
    [](const ::testing::TestParamInfo<PrivacyCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- record mode

TEST_F(WindowsTest, RecordModeHidesTheHudAndATripleTapTogglesIt) {
    engine::SceneObject& canvas = MakeCanvas("C");
    // Fills the 540 by 960 screen, so the taps at its centre (270, 480) land on something.
    engine::SceneObject& tapArea = Fill(canvas, "TapArea");
    tapArea.AddComponent<engine::ui::Image>();
    engine::SceneObject& hud = MakeObject("Hud");
    engine::SceneObject& banner = MakeObject("Banner");
    BaseUISystem& ui = Make<BaseUISystem>("UI");
    ui.gameHudCanvas = &hud;
    ui.BannerAdBackground = &banner;
    InfraState& infra = *InfraState::Instance;
    infra.RecordMode.SetValue(false);
    Step();  // the start step
    EXPECT_TRUE(hud.ActiveSelf());
    infra.RecordMode.SetValue(true);
    // No frame in between: the HUD reacts inside SetValue, through the property's change.
    EXPECT_FALSE(hud.ActiveSelf());
    EXPECT_TRUE(infra.AdminHide.Value());
    EXPECT_TRUE(infra.DisableAds.Value());
    EXPECT_FALSE(banner.ActiveSelf());
    auto taps = [&](int n) {
        for (int i = 0; i < n; ++i) engine::ui::UIInput::Tap({270, 480}, 1);
        Step();
        clock_->Advance(1);  // the next row of taps starts afresh
    };
    // Two taps are too few, and the clock moves on a second afterwards so that they don't count
    // towards the next three.
    taps(2);
    EXPECT_FALSE(hud.ActiveSelf());
    taps(3);
    EXPECT_TRUE(hud.ActiveSelf());
    taps(3);
    EXPECT_FALSE(hud.ActiveSelf());
    infra.RecordMode.SetValue(false);
    // Leaving record mode brings the HUD back even though the last triple tap had hidden it.
    EXPECT_TRUE(hud.ActiveSelf());
    EXPECT_TRUE(infra.DisableAds.Value());  // left set
    taps(3);
    EXPECT_TRUE(hud.ActiveSelf());  // no toggling outside record mode
}

} // namespace
