// StartupTestSupport.h: the telemetry fixture plus a scene to hold the start-up components, a
// recording game system and helpers to read the analytics events that reached the endpoint.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "framework/base/IGameSystem.h"
#include "framework/boot/StartupComponents.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <string>
#include <vector>

namespace startuptest {

using Json = nlohmann::ordered_json;

// Records every call as "<name>:<member>(<args>)" into a shared log.
class RecordingSystem : public Zantic::Zanlib::IGameSystem {
public:
    RecordingSystem(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void App_Open() override { Add("App_Open()"); }
    void App_GainFocus() override { Add("App_GainFocus()"); }
    void App_LoseFocus() override { Add("App_LoseFocus()"); }
    void App_Pause() override { Add("App_Pause()"); }
    void App_Resume() override { Add("App_Resume()"); }
    void App_Close() override { Add("App_Close()"); }
    void Game_Ready() override { Add("Game_Ready()"); }
    void Level_Ready(bool show_ads) override { Add(std::string("Level_Ready(") + (show_ads ? "true" : "false") + ")"); }
    void Level_Won(const Stats& stats) override { Add("Level_Won(" + stats.dump() + ")"); }
    void Level_Lost(const Stats& stats) override { Add("Level_Lost(" + stats.dump() + ")"); }
    void Level_Load(int32_t n) override { Add("Level_Load(" + std::to_string(n) + ")"); }
    void Level_Skipped() override { Add("Level_Skipped()"); }
    engine::Task<void> Level_Next(bool show_ads) override {
        Add(std::string("Level_Next(") + (show_ads ? "true" : "false") + ")");
        return pending ? pending->GetTask() : engine::Task<void>::FromResult();
    }
    engine::Task<bool> Game_Rewarded(const std::string& source) override {
        Add("Game_Rewarded(" + source + ")");
        return pendingReward ? pendingReward->GetTask() : engine::Task<bool>::FromResult(reward);
    }
    std::optional<engine::TaskCompletionSource<void>> pending;        // Level_Next waits for it
    std::optional<engine::TaskCompletionSource<bool>> pendingReward;  // Game_Rewarded waits for it
    bool reward = true;                                               // immediate reward answer

private:
    void Add(const std::string& call) { log_.push_back(name_ + ":" + call); }
    std::string name_;
    std::vector<std::string>& log_;
};

class StartupFixture : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        Zantic::Zanlib::RegisterStartupComponents();
        engine::Application::SetPlaying(false);
        Zantic::Zanlib::BeaconSender::Activate(0);  // every event goes out at once
    }
    void TearDown() override {
        for (auto& r : objects_)
            if (engine::SceneObject* o = r.Get(); o && !o->IsDestroying()) engine::DestroyImmediate(o);
        engine::World::Current().FlushDestroys();
        objects_.clear();
        TelemetryFixture::TearDown();
    }
    template <typename T> T& Make(const std::string& name) {
        engine::SceneObject& o = engine::SceneObject::Create(name);
        objects_.push_back(engine::Ref<engine::SceneObject>(&o));
        return o.AddComponent<T>();
    }
    // One engine frame of the components: time, starts, updates, the scheduler.
    void Step(float seconds = 1.0f / 60.0f) {
        engine::Time::BeginFrame(seconds);
        engine::World::Current().RunStarts();
        engine::World::Current().RunUpdate();
        Frame(seconds);
    }
    // Names of the events that reached the endpoint, in order (after letting the sender settle).
    std::vector<std::string> Events() {
        Settle();
        std::vector<std::string> out;
        for (const Json& post : Posts())
            for (const Json& b : post["beacons"]) out.push_back(b["event"].get<std::string>());
        return out;
    }
    // The data of the last event with this name (parsed), or null.
    Json LastData(const std::string& name) {
        Json found;
        Settle();
        for (const Json& post : Posts())
            for (const Json& b : post["beacons"])
                if (b["event"] == name) found = Json::parse(b["data"].get<std::string>());
        return found;
    }
    static size_t Count(const std::vector<std::string>& v, const std::string& x) {
        return static_cast<size_t>(std::count(v.begin(), v.end(), x));
    }
    std::vector<engine::Ref<engine::SceneObject>> objects_;
};

} // namespace startuptest
