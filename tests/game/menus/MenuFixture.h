// MenuFixture.h: the game scene of the flow tests (a small map of three sets, the real controller,
// stars and loader) with the game's screens and menus built by the screen manager's builder from
// their layout files (no intro, no privacy notice: the first level is up), the window's UI layer
// whose event system takes scripted taps at screen points, and the telemetry records captured by
// a loopback endpoint (every record goes out at once).
#pragma once

#include "tests/framework/analytics/AnalyticsTestSupport.h"
#include "tests/game/flow/FlowFixture.h"

#include "game/menus/LevelSetScreens.h"
#include "game/menus/MenuComponents.h"
#include "game/screens/GameScreens.h"
#include "game/screens/UIManager.h"
#include "game/screens/WindowUI.h"
#include "game/menus/UnlockWindows.h"

#include "framework/analytics/AnalyticsHooks.h"
#include "framework/state/InfraState.h"

#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIScreen.h"

namespace screenstest {

using flowtest::FlowFixture;
using Json = nlohmann::ordered_json;
using Zantic::Zanlib::LevelSetID;

inline Json ThreeSets() {
    return Json::parse(R"({"three_sets": {"sets": [
        {"name": "Alpha", "levels": ["json:level_001", "json:level_002", "json:level_003"]},
        {"name": "", "subtitle": "Second steps", "levels": ["json:level_021", "json:level_041"]},
        {"name": "Gamma", "levels": ["json:level_041"]}]}})");
}

class MenuFixture : public FlowFixture {
protected:
    MenuFixture() {
        maps_ = ThreeSets();
        startGame_ = false;  // the screens' start-up starts it, after the window's UI layer is built
    }
    void Configure(Solvane::Config& conf) override {
        conf.intro = false;
        conf.privacy_system = false;
    }

    void SetUp() override {
        engine::ui::UIScreen::SetSize(540, 960);
        engine::ui::UIInput::Clear();
        Zantic::Zanlib::AnalyticsHooks h;
        const std::string base = server_.BaseUrl();
        h.loggingHost = [base] { return base; };
        h.appIdentity = [] {
            Zantic::Zanlib::AppIdentity id;
            id.systemName = "solvane";
            id.hostname = "host-1";
            id.ver = "1.2.0";
            id.runId = "1700000000000__host-1";
            return id;
        };
        Zantic::Zanlib::AnalyticsHooks::Install(h);
        Solvane::UseGameScreens();
        Solvane::UseGameMenus();
        FlowFixture::SetUp();
        if (HasFatalFailure()) return;
        Zantic::Zanlib::BeaconSender::Activate(0);  // every record goes out at once
        (void)Solvane::BuildWindowUI();  // as the window does, before the first frame
        menus_ = Solvane::UIManager::Get();
        ASSERT_TRUE(menus_);
        ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); })) << "the first level never became ready";
        ASSERT_TRUE(PumpUntil([&] { return !menus_->LogoPlays(); }, 120)) << "the logo over the start never ended";
        Step();
    }
    void TearDown() override {
        engine::TweenManager::Instance().KillAll();
        FlowFixture::TearDown();
        Solvane::SetScreensBuilder(nullptr);
        Zantic::Zanlib::BeaconSender::ResetForTests();
        Zantic::Zanlib::AnalyticsHooks::Reset();
        engine::ui::UIInput::Clear();
        engine::ui::UIScreen::Reset();
    }

    // ---- Panels ----
    engine::SceneObject& Panel(const engine::Ref<engine::SceneObject>& ref) { return *ref.Get(); }
    engine::SceneObject& List() { return Panel(menus_->NewLevelSetsCanvas); }
    engine::SceneObject& Grid() { return Panel(menus_->NewLevelsCanvas); }
    engine::SceneObject& SetUnlock() { return Panel(menus_->NewLockedLevelSetCanvas); }
    engine::SceneObject& SandboxUnlock() { return Panel(menus_->NewLockedSandboxCanvas); }
    // The menu entry, as the HUD's menu button asks for it.
    void OpenMenu() {
        menus_->DoSettingFromGameHud();
        Step(2);
    }
    // The topmost menu panel shown (windows over the grid over the list), or "".
    std::string ActivePanel() const {
        for (const char* name : {"NewSettingsCanvas", "NewLockedLevelSetCanvas", "NewLockedSandboxCanvas", "LevelSetCompletedCanvas",
                                 "NewLevelsCanvas", "NewLevelSetsCanvas", "NewUI_LevelsCanvas", "LevelsMenu_scroll", "MainMenu",
                                 "RateLevelCanvas", "RatingDialogCanvas"})
            if (Shown(menus_->Panel(name))) return name;
        return "";
    }
    Solvane::NewLevelSetUI& SetTile(int index) {
        auto& list = *List().GetComponent<Solvane::NewLevelSetsCanvas>();
        return *list.uiItems.at(size_t(index)).Get();
    }
    Solvane::LevelWithStarsNew& LevelTile(int index) {
        auto& grid = *Grid().GetComponent<Solvane::NewLevelsCanvas>();
        return *grid.uiLevels.at(size_t(index)).Get();
    }
    static std::string TextOf(const engine::Ref<engine::ui::Text>& t) { return t ? t->text : "<none>"; }
    static bool Shown(const engine::SceneObject* o) { return o && o->ActiveInHierarchy(); }
    static bool Shown(const engine::Ref<engine::SceneObject>& o) { return Shown(o.Get()); }

    // ---- Input ----
    static engine::Vec2 CentreOf(const engine::SceneObject& o) {
        return engine::ui::RectOf(o)->Resolve().WorldBounds().Center();
    }
    // A tap at the centre of `o`, and frames for the event system and what follows.
    void Tap(const engine::SceneObject& o, int frames = 3) {
        engine::ui::UIInput::Tap(CentreOf(o));
        Step(frames);
    }
    void Tap(const engine::Ref<engine::ui::Button>& b, int frames = 3) { Tap(b->Owner(), frames); }
    // Frames until the window animations and the windows' closing steps have run.
    void Settle(int frames = 40) { Step(frames); }
    LevelSetID Set(int num) { return *Zantic::Zanlib::LevelMapManager::Instance->TryGetLevelSetByNum(num); }

    // ---- Telemetry ----
    std::vector<Json> Records(const std::string& event) {
        for (int quiet = 0, i = 0; quiet < 6 && i < 400; ++i) {
            const size_t before = server_.RequestsTo("/p1").size();
            engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(10));
            Step();
            quiet = server_.RequestsTo("/p1").size() == before && Zantic::Zanlib::BeaconSender::QueuedCount() == 0 ? quiet + 1 : 0;
        }
        std::vector<Json> out;
        for (const auto& r : server_.RequestsTo("/p1")) {
            if (r.method != "POST") continue;
            const Json post = Json::parse(r.body);  // kept: the loop walks into it
            for (const Json& b : post["beacons"])
                if (b["event"] == event) out.push_back(Json::parse(b["data"].get<std::string>()));
        }
        return out;
    }

    testsupport::LoopbackServer server_;
    Solvane::UIManager* menus_ = nullptr;  // the screen manager, which holds the menus' panels
};

} // namespace screenstest
