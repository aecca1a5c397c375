// UIFixture.h: the framework's windows and widgets over real parts: the telemetry fixture (prefs
// in a temp folder, the framework state, the loopback logging endpoint, a manual clock), the
// shipped configuration loaded for real, the UI types registered, and frames that run the
// components, the tweens and the scheduler.
#pragma once

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/core/World.h"
#include "engine/platform/MobileServices.h"
#include "engine/platform/NativeAlert.h"
#include "engine/platform/ReviewPrompt.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIScreen.h"
#include "framework/device/PrivacySystem.h"
#include "framework/state/RCBase.h"
#include "framework/state/RemoteConfig.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "framework/ui/FrameworkUIComponents.h"
#include "framework/ui/UIHooks.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <algorithm>
#include <thread>

namespace uifwtest {

using Json = nlohmann::ordered_json;

class UIFixture : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        Zantic::Zanlib::RegisterFrameworkUIComponents();
        engine::Application::SetPlaying(false);
        engine::ui::UIScreen::SetSize(540, 960);
        engine::ui::UIInput::Clear();
        engine::NativeAlert::Reset();
        engine::ReviewPrompt::Reset();
        engine::MobileServices::Reset();
        Zantic::Zanlib::UIHooks::Reset();
        Zantic::Zanlib::PrivacySystem::ResetForTests();
        Zantic::Zanlib::BeaconSender::Activate(0);  // every event goes out at once
        // The shipped configuration, the remote phase answered "no remote settings".
        Zantic::Zanlib::RemoteConfigBase::ResetProcessState();
        Zantic::Zanlib::StorageUtils::SetDataPath(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        Zantic::Zanlib::TextResources::SetRoot(engine::AssetsFolder::Path("resources"));
        Zantic::Zanlib::TextResources::SetPlatform("android");
        server_.Route("/config", testsupport::ScriptedReply{403, "{}"});
        Zantic::Zanlib::RemoteConfigOptions o;
        o.configUri = server_.BaseUrl() + "/config";
        o.mabRootUrl = server_.BaseUrl() + "/";
        o.hostname = "host-1";
        o.env = "test";
        o.appVersion = "1.2.0";
        loader_ = std::make_unique<Zantic::Zanlib::RemoteConfig<Zantic::Zanlib::ConfigBase>>(o);
        Zantic::Zanlib::RCBase::Loader = loader_.get();
        Zantic::Zanlib::DebugX::MarkSet("Config.LocalReady");
        ASSERT_TRUE(PumpUntil([&] { return loader_->LoadTask().IsCompleted(); }));
        ASSERT_TRUE(Conf());
        events_ = &Make<engine::ui::EventSystem>("EventSystem");
    }
    void TearDown() override {
        for (auto& r : objects_)
            if (engine::SceneObject* o = r.Get(); o && !o->IsDestroying()) engine::DestroyImmediate(o);
        engine::World::Current().FlushDestroys();
        objects_.clear();
        engine::TweenManager::Instance().KillAll();
        Zantic::Zanlib::RCBase::Loader = nullptr;
        loader_.reset();
        Zantic::Zanlib::UIHooks::Reset();
        Zantic::Zanlib::PrivacySystem::ResetForTests();
        engine::NativeAlert::Reset();
        engine::ReviewPrompt::Reset();
        engine::MobileServices::Reset();
        engine::ui::UIInput::Clear();
        engine::ui::UIScreen::Reset();
        TelemetryFixture::TearDown();
    }

    static Zantic::Zanlib::ConfigBase* Conf() { return Zantic::Zanlib::RCBase::conf(); }

    // A new root object carrying a T (destroyed at the end of the test).
    template <typename T> T& Make(const std::string& name, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = engine::SceneObject::Create(name, parent);
        if (!parent) objects_.push_back(engine::Ref<engine::SceneObject>(&o));
        return o.AddComponent<T>();
    }
    engine::SceneObject& MakeObject(const std::string& name, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = engine::SceneObject::Create(name, parent);
        if (!parent) objects_.push_back(engine::Ref<engine::SceneObject>(&o));
        return o;
    }
    // A root canvas in screen pixels.
    engine::SceneObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
        engine::SceneObject& o = MakeObject(name);
        engine::ui::EnsureRect(o);
        o.AddComponent<engine::ui::Canvas>().sortingOrder = sortingOrder;
        return o;
    }
    // A child filling its parent.
    static engine::SceneObject& Fill(engine::SceneObject& parent, const std::string& name) {
        engine::SceneObject& o = engine::SceneObject::Create(name, &parent);
        engine::ui::EnsureRect(o).Stretch();
        return o;
    }

    // One frame of the game: time, starts, updates, late updates, tweens, the scheduler, the end.
    void Step(float seconds = 1.0f / 60.0f) {
        clock_->Advance(seconds);
        engine::Time::BeginFrame(seconds);
        engine::World& w = engine::World::Current();
        engine::FrameTime t;
        t.frame = ++frame_;
        t.realTime = clock_->MonotonicSeconds();
        t.scaledTime = t.realTime;
        engine::Scheduler::Main().RunFrame(t);
        w.RunStarts();
        w.RunUpdate();
        w.RunLateUpdate();
        engine::TweenManager::Instance().Update(seconds, seconds);
        w.RunEndOfFrame();
    }
    void Steps(int n, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Step(seconds);
    }
    void StepFor(float seconds) { Steps(int(std::ceil(seconds * 60)) + 1); }

    // Frames until every queued record reached the endpoint and nothing new arrived for a while
    // (the scheduler may never fall quiet: loops yield every frame).
    void SettleSends() {
        size_t seen = Posts().size();
        for (int quiet = 0, i = 0; quiet < 8 && i < 2000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            Frame();
            const size_t now = Posts().size();
            quiet = (now == seen && Zantic::Zanlib::BeaconSender::QueuedCount() == 0) ? quiet + 1 : 0;
            seen = now;
        }
    }
    // Names of the events that reached the endpoint, in order.
    std::vector<std::string> Events() {
        SettleSends();
        std::vector<std::string> out;
        for (const Json& post : Posts())
            for (const Json& b : post["beacons"]) out.push_back(b["event"].get<std::string>());
        return out;
    }
    // The data of every event with this name, parsed.
    std::vector<Json> DataOf(const std::string& name) {
        std::vector<Json> out;
        SettleSends();
        for (const Json& post : Posts())
            for (const Json& b : post["beacons"])
                if (b["event"] == name) out.push_back(Json::parse(b["data"].get<std::string>()));
        return out;
    }
    size_t CountOf(const std::string& name) {
        auto e = Events();
        return size_t(std::count(e.begin(), e.end(), name));
    }

    std::unique_ptr<Zantic::Zanlib::RemoteConfig<Zantic::Zanlib::ConfigBase>> loader_;
    std::vector<engine::Ref<engine::SceneObject>> objects_;
    engine::ui::EventSystem* events_ = nullptr;
};

} // namespace uifwtest
