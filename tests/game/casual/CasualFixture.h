// CasualFixture.h: the click-me demonstration scene on a manual clock at 60 frames a second,
// with the prefs store in a temp folder, taps at screen points through the UI's event system,
// and a game system on the life-cycle hub whose rewarded videos a test answers.
#pragma once

#include "engine/core/Application.h"
#include "tests/framework/boot/StartupTestSupport.h"
#include "tests/support/TempDir.h"

#include "game/casual/CasualSystems.h"
#include "game/casual/ClickMeScene.h"
#include "game/casual/GameSystem.h"
#include "game/casual/SkinsSystem.h"
#include "game/casual/UISystem.h"
#include "game/flow/StarsSystem.h"

#include "framework/analytics/BeaconSender.h"
#include "framework/base/TimeUtils.h"
#include "framework/boot/GameCentral.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/PrefsStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace casualtest {

using namespace Solvane::Casual;

class CasualFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::ui::UIScreen::SetSize(540, 960);
        engine::ui::UIInput::Clear();
        Zantic::Zanlib::BeaconSender::ResetForTests();
        Zantic::Zanlib::TimeUtils::ResetForTests();
        Start();
    }
    void TearDown() override {
        Stop();
        engine::ui::UIInput::Clear();
        engine::ui::UIScreen::Reset();
        engine::Log::SetEchoToStderr(true);
    }

    // A run of the demonstration over the prefs store in the temp folder; the hub's system is
    // registered before the first frame, so it sees the start.
    void Start() {
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_.Path() / "prefs").persistent);
        engine::EngineConfig config;
        config.clock = std::make_shared<engine::ManualClock>(0.0, 1'700'000'000'000);
        config.fixedDelta = 1.0 / 60.0;
        demo_ = std::make_unique<ClickMeDemo>(config);
        Zantic::Zanlib::GameCentral::Get()->Register(&system_);
        Step(2);
    }
    // Quits the run (the store is saved) and closes the store.
    void Stop() {
        if (!demo_) return;
        demo_->Quit();
        engine::TweenManager::Instance().KillAll();
        demo_.reset();
        engine::PrefsStore::Main().Close();
        engine::Scheduler::Main().Reset();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) demo_->Step();
    }
    // A tap at the centre of `o`, then frames for the event system and what follows.
    void Tap(const engine::SceneObject& o, int frames = 3) {
        engine::ui::UIInput::Tap(engine::ui::RectOf(o)->Resolve().WorldBounds().Center());
        Step(frames);
    }
    void Tap(const engine::Ref<engine::ui::Button>& b) { Tap(b->Owner()); }

    // ---- Reads ----
    static engine::SceneObject& Panel(const char* name) {
        engine::SceneObject* screens = engine::World::Current().Find("Screens");
        engine::SceneObject* o = screens ? screens->FindChild(name) : nullptr;
        if (!o) throw std::runtime_error(std::string("no panel ") + name);
        return *o;
    }
    template <typename C> static C& Window(const char* name) { return *Panel(name).GetComponent<C>(); }
    static bool Shown(const char* name) { return Panel(name).ActiveInHierarchy(); }
    static std::string Label(const engine::Ref<engine::ui::Text>& t) { return t ? t->text : "<none>"; }
    size_t Calls(const std::string& call) const {
        size_t n = 0;
        for (const auto& c : log_) n += c == "sys:" + call;
        return n;
    }

    testsupport::TempDir dir_;
    std::vector<std::string> log_;
    startuptest::RecordingSystem system_{"sys", log_};
    std::unique_ptr<ClickMeDemo> demo_;
};

} // namespace casualtest
