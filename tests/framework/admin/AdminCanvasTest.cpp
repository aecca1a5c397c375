// AdminCanvasTest.cpp: the console's tree, opening and closing, the modal stack, the banner and
// orientation round trip, the badge's rules, the frame-rate median, the data wipe and a failing
// control's callback.
#include "engine/platform/PrefsStore.h"
#include "framework/admin/AdminCanvas.h"
#include "framework/admin/SegmentKinds.h"
#include "framework/admin/UISegmentExtensions.h"
#include "framework/ads/IAdsFacade.h"
#include "framework/base/DebugX.h"
#include "framework/state/StorageUtils.h"
#include "tests/framework/admin/AdminTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Zantic::Zanlib;
using admintest::GuiCall;

namespace {

class AdminCanvasTest : public admintest::ConsoleFixture {};

// The ad facade as the console sees it: a banner that is up or not, and the orders it gets.
struct BannerFacade : NoAdSource {
    // Set by the test alone. The calls below record the order but leave it unchanged, so the
    // recorded list is purely what the console asked for.
    bool up = false;
    std::vector<std::string> orders;
    bool IsBannerShowing() const override { return up; }
    void HideBanner() override { orders.push_back("hide"); }
    bool ShowBanner(const std::string& source) override {
        orders.push_back("show:" + source);
        return true;
    }
};

// Builds a modal that draws one label filling its rectangle, so a test can see from the label
// whether the modal is on screen and where.
SegmentPtr Modal(const std::string& label, int* builds = nullptr) {
    SegmentOptions o;
    // The label is captured by value because the callback runs long after this function has
    // returned.
    o.drawElem = [label](engine::IImmediateGui& gui, const Rect& r) { gui.Label(r, label, {}); };
    // Counts only constructions with `active` set. The pointer is kept in the callback, so the
    // counter has to outlive the segment.
    if (builds) o.construct = [builds](UISegment&, bool active, const Rect&) { if (active) ++*builds; };
    return UISegment::Make(o);
}

} // namespace

// ---- Tree and modals ----------------------------------------------------------------------

TEST_F(AdminCanvasTest, ClosedAfterStartAndTheTreeFillsTheScreenByUnits) {
    AdminCanvas& c = MakeConsole();
    EXPECT_FALSE(c.IsMainPanelActive());
    Pass();
    EXPECT_FALSE(gui_.Has(GuiCall::Button, "X"));  // nothing of the tree while closed
    c.SetMainPanelActive(true);
    Pass();
    // No modal: "<" absent, "X" takes the whole bar (1 of 20 units after margins and the gap).
    EXPECT_FALSE(gui_.Has(GuiCall::Button, "<"));
    // The numbers fit a 540 by 960 screen with margins and gaps of 10. Width is 540 - 20 = 520.
    // Height is 960 - 20 - 10 = 930, shared over 20 units of 46.5, one for the bar and 19 for the
    // body.
    EXPECT_EQ(gui_.Find(GuiCall::Button, "X")->rect, (Rect{10, 10, 520, 46.5f}));
    EXPECT_TRUE(gui_.Has(GuiCall::Button, "Del Data"));
    EXPECT_TRUE(gui_.Has(GuiCall::Button, "Del Data + Config"));
    EXPECT_TRUE(gui_.Has(GuiCall::Button, "Toggle FPS"));
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "Applicative"));
    // The body starts at 10 + 46.5 + 10 = 66.5 and is 883.5 high. Less a gap of 10, the remaining
    // 873.5 is split 4 to 1, so this part gets 698.8 and the next starts at 66.5 + 698.8 + 10 =
    // 775.3.
    EXPECT_EQ(c.InfraSeg()->GetRect(), (Rect{10, 66.5f, 520, 698.8f}));
    EXPECT_FLOAT_EQ(c.ApplicativeSeg()->GetRect().y, 775.3f);

    int builds = 0;
    c.ShowModal(Modal("panel A", &builds));
    Pass();
    // One modal: "<" and "X" share the bar; the main view is gone and the modal fills the body.
    EXPECT_EQ(gui_.Find(GuiCall::Button, "<")->rect, (Rect{10, 10, 255, 46.5f}));
    EXPECT_EQ(gui_.Find(GuiCall::Button, "X")->rect, (Rect{275, 10, 255, 46.5f}));
    EXPECT_FALSE(gui_.Has(GuiCall::Button, "Del Data"));
    // The modal gets the whole body, 19 * 46.5 = 883.5, without the split between the two main
    // parts.
    EXPECT_EQ(gui_.Find(GuiCall::Label, "panel A")->rect, (Rect{10, 66.5f, 520, 883.5f}));
    EXPECT_EQ(builds, 1);
}

TEST_F(AdminCanvasTest, ModalStackPushesCoversAndPopsRebuildingTheUncoveredPanel) {
    AdminCanvas& c = MakeConsole();
    c.SetMainPanelActive(true);
    int buildsA = 0;
    c.HideModal();  // empty: nothing
    EXPECT_TRUE(c.ModalsStack().empty());
    c.ShowModal(Modal("A", &buildsA));
    Pass();
    c.ShowModal(Modal("B"));
    Pass();
    EXPECT_EQ(c.ModalsStack().size(), 2u);
    // Only the top of the stack is drawn; "A" stays on the stack but out of sight.
    EXPECT_FALSE(gui_.Has(GuiCall::Label, "A"));
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "B"));
    // No `Pass()` follows, so the checks below rely on `Click` leaving a recording drawn after the
    // button's callback ran.
    ASSERT_TRUE(Click("<"));
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "A"));
    EXPECT_EQ(buildsA, 2);  // rebuilt when uncovered
    ASSERT_TRUE(Click("<"));
    EXPECT_TRUE(c.ModalsStack().empty());
    EXPECT_TRUE(gui_.Has(GuiCall::Button, "Del Data"));
}

TEST_F(AdminCanvasTest, OpeningTwiceChangesNothingAndClosingRestoresBannerAndOrientation) {
    struct Case {
        bool bannerUp;
        std::vector<std::string> expectedBanner;
    };
    // The console asks to hide the banner in both cases, but brings it back on closing only if it
    // was showing when the console opened.
    for (Case tc : {Case{true, {"hide", "show:admin"}}, Case{false, {"hide"}}}) {
        SCOPED_TRACE(tc.bannerUp);
        // A local object behind a global pointer, so it has to be uninstalled further down before
        // this iteration ends.
        BannerFacade ads;
        ads.up = tc.bannerUp;
        AdsFacade::Install(&ads);
        std::vector<ScreenOrientation> orientation;
        auto& h = AdminCanvas::PlatformHooks();
        // A landscape start makes the round trip visible: opening forces portrait, and closing
        // must return to the value read here.
        h.getOrientation = [] { return ScreenOrientation::LandscapeLeft; };
        h.setOrientation = [&](ScreenOrientation o) { orientation.push_back(o); };
        AdminCanvas& c = MakeConsole();
        int scans = 0;
        // Registering only stores the source; the callback runs at an opening, which `scans`
        // counts.
        c.ScanAdminMembers(AdminMemberSource{"Thing", [&](AdminMemberList& m) { ++scans; m.Method("Go", [] {}); }});
        c.SetMainPanelActive(true);
        // Opening an open console must not read the banner and orientation again, or closing would
        // restore the console's own portrait instead of the game's state.
        c.SetMainPanelActive(true);
        EXPECT_EQ(scans, 1);
        for (int i = 0; i < 3; ++i) c.ShowModal(Modal("m" + std::to_string(i)));
        // Closing drops all three modals at once, so the next opening starts from the main view.
        c.SetMainPanelActive(false);
        EXPECT_TRUE(c.ModalsStack().empty());
        EXPECT_EQ(ads.orders, tc.expectedBanner);
        EXPECT_EQ(orientation, (std::vector<ScreenOrientation>{ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft}));
        c.SetMainPanelActive(true);  // a second opening: no second scan
        EXPECT_EQ(scans, 1);
        Pass();
        EXPECT_EQ(gui_.Of(GuiCall::Button).size() > 0, true);
        size_t executes = 0;
        // Each match adds 1. A second scan would have appended the same button again and given 2.
        for (const auto& b : gui_.Of(GuiCall::Button)) executes += b.text == "Execute Thing.Go()";
        EXPECT_EQ(executes, 1u);
        // Events add up over the loop: 2 after the first case and 4 after the second. The repeated
        // call on an open console adds none.
        EXPECT_EQ(EventCount("admin.show"), tc.bannerUp ? 2u : 4u);  // two openings per console
        AdsFacade::Install(nullptr);
        // Destroys this iteration's console and flushes the queue, so that the next
        // `MakeConsole()` starts without a leftover from this case.
        for (auto& r : objects_) engine::DestroyImmediate(r.Get());
        objects_.clear();
        engine::World::Current().FlushDestroys();
    }
}

// ---- Badge --------------------------------------------------------------------------------

TEST_F(AdminCanvasTest, BadgeVisibilityRules) {
    // Everything between `name` and `visible` is input; `visible` is the expected result.
    struct Case {
        const char* name;
        bool forceDev;
        const char* country;
        bool error;
        bool recordMode;
        bool adminHide;
        bool visible;
    };
    // The rule behind the table: developer mode, or country "IL" together with an error, shows the
    // badge, and record mode or admin hide overrides both. The sixth row has every reason to show
    // and is still hidden.
    const std::vector<Case> cases = {
        {"nothing", false, "US", false, false, false, false},
        {"developer mode", true, "US", false, false, false, true},
        {"developers' country without errors", false, "IL", false, false, false, false},
        {"developers' country after an error", false, "IL", true, false, false, true},
        {"other country after an error", false, "US", true, false, false, false},
        {"record mode hides", true, "IL", true, true, false, false},
        {"admin hide hides", true, "US", false, false, true, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The state is set before the console is made, so these cases test what it reads at its
        // start; the next test covers later changes.
        infra_->ForceDev = tc.forceDev;
        infra_->CountryCode = std::string(tc.country);
        infra_->RecordMode = tc.recordMode;
        infra_->AdminHide = tc.adminHide;
        AdminCanvas& c = MakeConsole();
        if (tc.error) c.UpdateMiniPanel(true);
        EXPECT_EQ(c.MiniPanelVisible(), tc.visible);
        EXPECT_EQ(c.FPSTextEnabled(), tc.visible);  // the frame-rate text follows the badge
        Pass();
        // Checks what is drawn as well as the flag: the badge's label must be in the recorded pass
        // exactly when the badge is visible.
        EXPECT_EQ(gui_.Find(GuiCall::Label, c.MiniPanelText()).has_value(), tc.visible);
        for (auto& r : objects_) engine::DestroyImmediate(r.Get());
        objects_.clear();
        engine::World::Current().FlushDestroys();
    }
}

TEST_F(AdminCanvasTest, BadgeFollowsStateChangesAndCountsErrorLinesInRedWithAPunch) {
    AdminCanvas& c = MakeConsole();
    EXPECT_FALSE(c.MiniPanelVisible());
    infra_->ForceDev = true;  // the start step subscribed to the change
    EXPECT_TRUE(c.MiniPanelVisible());
    EXPECT_EQ(c.MiniPanelText(), "...");
    EXPECT_EQ(c.MiniPanelTextColor(), engine::Color::Black());

    // Adding the record does not reach the badge by itself; the service's frame step does that, so
    // both calls are needed.
    LoggingService::Instance().AddLogRecord("boom", std::string("error"));
    LoggingService::Instance().OnFrame();  // raises the new-error event
    EXPECT_EQ(c.MiniPanelText(), "1 !");
    EXPECT_EQ(c.MiniPanelTextColor(), engine::Color::Red());
    engine::TweenManager::Instance().Update(0.1f, 0.1f);
    engine::TweenManager::Instance().Update(0.1f, 0.1f);
    EXPECT_NE(c.MiniPanelScale(), 1.0f);  // the punch is running
    // Two more seconds in steps of 0.1, enough for the punch to finish.
    for (int i = 0; i < 20; ++i) engine::TweenManager::Instance().Update(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(c.MiniPanelScale(), 1.0f);  // and ends on the start scale
    // Hides the badge although developer mode is still on, and without another call to the
    // console.
    infra_->RecordMode = true;
    EXPECT_FALSE(c.MiniPanelVisible());
}

// ---- Frame rate ---------------------------------------------------------------------------

TEST_F(AdminCanvasTest, FrameRateTextIsTheMedianOfTenAndSkipsRepeatedTimestamps) {
    AdminCanvas& c = MakeConsole();
    // Timestamps are absolute seconds, and each call passes the value after the increment. A rate
    // is 1 over the difference, so 0.02 gives 50.
    double t = 100;
    c.FeedFrameTime(t);  // the first frame only sets the start
    // The window then holds six 0s and four 50s. Sorted, the two middle values are both 0, hence
    // "0".
    for (int i = 0; i < 4; ++i) c.FeedFrameTime(t += 0.02);  // four frames at 50 fps
    EXPECT_EQ(c.FPSText(), "0");                             // six empty slots count as 0
    c.FeedFrameTime(t += 0.02);
    // With an even count the two middle values are averaged: (0 + 50) / 2 = 25.
    EXPECT_EQ(c.FPSText(), "25");  // median of five 50s and five 0s
    c.FeedFrameTime(t);            // same timestamp: no rate, not infinity
    EXPECT_EQ(c.FPSText(), "25");
    // Ten frames push every older rate out of the window, so only 100s remain.
    for (int i = 0; i < 10; ++i) c.FeedFrameTime(t += 0.01);
    EXPECT_EQ(c.FPSText(), "100");
}

TEST_F(AdminCanvasTest, ToggleFpsCreatesAndRemovesTheMonitorAndTogglesTheSceneDisplay) {
    int toggles = 0;
    AdminCanvas::PlatformHooks().toggleFpsDisplay = [&] { ++toggles; };
    AdminCanvas& c = MakeConsole();
    c.SetMainPanelActive(true);
    Pass();
    ASSERT_TRUE(Click("Toggle FPS"));
    EXPECT_TRUE(c.FpsMonitorShown());
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "FPS " + c.FPSText()));
    ASSERT_TRUE(Click("Toggle FPS"));
    EXPECT_FALSE(c.FpsMonitorShown());
    // The hook runs on both presses, when the monitor is created and when it is removed.
    EXPECT_EQ(toggles, 2);
}

// ---- Data wipe ----------------------------------------------------------------------------

TEST_F(AdminCanvasTest, DelDataWipesPrefsAndDataFilesKeepsConfigFilesAndQuits) {
    const auto data = dir_ / "data";
    std::filesystem::create_directories(data);
    StorageUtils::SetDataPath(data);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the button is clicked.
    std::ofstream(data / "Progress.json") << "{}";
    std::ofstream(data / "StickyConfigValues.json") << "{}";
    std::ofstream(data / "CachedConfigSettings.json") << "{}";
    infra_->PlayNum = 7;
    // Saved first so that the key is really on disk; otherwise the wipe would have nothing
    // persistent to remove.
    ASSERT_TRUE(engine::PrefsStore::Main().Save().ok);
    AdminCanvas& c = MakeConsole();
    c.SetMainPanelActive(true);
    Pass();
    ASSERT_TRUE(Click("Del Data"));
    EXPECT_TRUE(AdminCanvas::IsDeletingStateAndQuitting());
    // The fixture records the quit request and its reason, which lets the test go on and look at
    // what is left.
    EXPECT_EQ(quits_, std::vector<std::string>{"admin"});
    EXPECT_FALSE(std::filesystem::exists(data / "Progress.json"));
    EXPECT_TRUE(std::filesystem::exists(data / "StickyConfigValues.json"));
    EXPECT_TRUE(std::filesystem::exists(data / "CachedConfigSettings.json"));
    // A property changed before the quit does not write its key back.
    infra_->PlayNum = 8;
    (void)engine::PrefsStore::Main().Save();
    // Closing and opening again reads the store from disk, so the checks below do not see values
    // that live only in memory.
    engine::PrefsStore::Main().Close();
    ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_ / "prefs").persistent);
    EXPECT_FALSE(engine::PrefsStore::Main().HasKey("play_num"));
    EXPECT_EQ(engine::PrefsStore::Main().Count(), 0u);
}

// The counterpart of the test above: the same two config files that survive "Del Data" must be
// gone here.
TEST_F(AdminCanvasTest, DelDataPlusConfigAlsoDeletesTheConfigFiles) {
    const auto data = dir_ / "data";
    std::filesystem::create_directories(data);
    StorageUtils::SetDataPath(data);
    std::ofstream(data / "StickyConfigValues.json") << "{}";
    std::ofstream(data / "CachedConfigSettings.json") << "{}";
    AdminCanvas& c = MakeConsole();
    c.SetMainPanelActive(true);
    Pass();
    ASSERT_TRUE(Click("Del Data + Config"));
    EXPECT_FALSE(std::filesystem::exists(data / "StickyConfigValues.json"));
    EXPECT_FALSE(std::filesystem::exists(data / "CachedConfigSettings.json"));
    EXPECT_EQ(quits_.size(), 1u);
    // The wipe stops saving on the shared store so that nothing is written back; this allows it
    // again for the tests that follow.
    engine::PrefsStore::Main().SetSavingStopped(false);
}

// ---- Failures -----------------------------------------------------------------------------

TEST_F(AdminCanvasTest, AThrowingControlIsReportedAndTheConsoleGoesOn) {
    AdminCanvas& c = MakeConsole();
    c.SetMainPanelActive(true);
    // Added while the console is open, so the new button has to appear in the next pass without
    // reopening.
    UISegmentExtensions::AppendButton(*c.ApplicativeSeg(), "Fail", [] { throw std::runtime_error("bad op"); });
    Pass();
    ASSERT_TRUE(Click("Fail"));
    // The exception is caught around the control and reported as one event carrying its message,
    // so it does not escape from the pass.
    EXPECT_EQ(EventCount("ex.admin.gui"), 1u);
    EXPECT_EQ(LastData("ex.admin.gui")["err"]["message"], "bad op");
    EXPECT_TRUE(gui_.Has(GuiCall::Button, "Fail"));  // the next pass draws as before
}
