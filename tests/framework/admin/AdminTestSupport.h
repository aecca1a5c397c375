// AdminTestSupport.h: the telemetry fixture (real prefs store in a temp folder, framework state,
// loopback logging endpoint) with a live console on a scene object, a recording GUI of a
// 540 x 960 screen, and helpers to click and type through whole GUI passes.
#pragma once

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "framework/admin/AdminCanvas.h"
#include "framework/analytics/LoggingService.h"
#include "tests/framework/admin/RecordingGui.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace admintest {

using Json = nlohmann::ordered_json;

class ConsoleFixture : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        engine::Application::SetPlaying(false);
        Zantic::Zanlib::BeaconSender::Activate(0);  // every event goes out at once
        Zantic::Zanlib::LoggingService::Instance().ResetForTests();
        Zantic::Zanlib::AdminCanvas::PlatformHooks() = {};
        Zantic::Zanlib::AdminCanvas::PlatformHooks().quit = [this](const std::string& source) { quits_.push_back(source); };
        Zantic::Zanlib::AdminCanvas::SetIsDeletingStateAndQuitting(false);
        gui_.width = 540;
        gui_.height = 960;
    }
    void TearDown() override {
        for (auto& r : objects_)
            if (engine::SceneObject* o = r.Get(); o && !o->IsDestroying()) engine::DestroyImmediate(o);
        engine::World::Current().FlushDestroys();
        objects_.clear();
        Zantic::Zanlib::AdminCanvas::PlatformHooks() = {};
        Zantic::Zanlib::AdminCanvas::SetIsDeletingStateAndQuitting(false);
        engine::TweenManager::Instance().KillAll(false);
        TelemetryFixture::TearDown();
    }
    // Makes the console (its creation step runs) and runs its start step.
    Zantic::Zanlib::AdminCanvas& MakeConsole() {
        engine::SceneObject& o = engine::SceneObject::Create("AdminCanvas");
        objects_.push_back(engine::Ref<engine::SceneObject>(&o));
        auto& canvas = o.AddComponent<Zantic::Zanlib::AdminCanvas>();
        engine::World::Current().RunStarts();
        return canvas;
    }
    // One GUI pass of the console.
    void Pass() {
        gui_.BeginScriptedPass();
        Zantic::Zanlib::AdminCanvas::Get()->OnGUI(gui_);
        gui_.EndScriptedPass();
    }
    // Clicks the nth button with that text as drawn in the last pass; then one more pass shows
    // the result. False when there was no such button.
    bool Click(const std::string& text, int n = 0) {
        auto b = gui_.Find(GuiCall::Button, text, n);
        if (!b) return false;
        gui_.ClickAt(b->rect.x + b->rect.width / 2, b->rect.y + b->rect.height / 2);
        ScriptedPass();
        Pass();
        return true;
    }
    // Types `text` into the field whose label (drawn in the last pass) is `label`, then one
    // more pass.
    bool TypeNextTo(const std::string& label, const std::string& text) {
        auto l = gui_.Find(GuiCall::Label, label);
        if (!l) return false;
        // The field sits in the same row, right of the label.
        for (const auto& f : gui_.Of(GuiCall::TextField))
            if (f.rect.y == l->rect.y && f.rect.x >= l->rect.x + l->rect.width - 0.5f) {
                gui_.TypeAt(f.rect.x + f.rect.width / 2, f.rect.y + f.rect.height / 2, text);
                ScriptedPass();
                Pass();
                return true;
            }
        return false;
    }
    // The text of the field right of a label in the last pass, or none.
    std::optional<std::string> FieldNextTo(const std::string& label) {
        auto l = gui_.Find(GuiCall::Label, label);
        if (!l) return std::nullopt;
        for (const auto& f : gui_.Of(GuiCall::TextField))
            if (f.rect.y == l->rect.y && f.rect.x >= l->rect.x + l->rect.width - 0.5f) return f.text;
        return std::nullopt;
    }
    // The text of the button right of a label (a toggle or a list's arrows).
    std::optional<GuiCall> ButtonNextTo(const std::string& label, int n = 0) {
        auto l = gui_.Find(GuiCall::Label, label);
        if (!l) return std::nullopt;
        for (const auto& b : gui_.Of(GuiCall::Button))
            if (b.rect.y == l->rect.y && b.rect.x >= l->rect.x + l->rect.width - 0.5f && n-- == 0) return b;
        return std::nullopt;
    }
    bool ClickCall(const GuiCall& b) {
        gui_.ClickAt(b.rect.x + b.rect.width / 2, b.rect.y + b.rect.height / 2);
        ScriptedPass();
        Pass();
        return true;
    }
    // Events that reached the endpoint with that name.
    size_t EventCount(const std::string& name) {
        Settle();
        size_t n = 0;
        for (const Json& post : Posts())
            for (const Json& b : post["beacons"])
                if (b["event"] == name) ++n;
        return n;
    }
    Json LastData(const std::string& name) {
        Json found;
        Settle();
        for (const Json& post : Posts())
            for (const Json& b : post["beacons"])
                if (b["event"] == name) found = Json::parse(b["data"].get<std::string>());
        return found;
    }

    RecordingGui gui_;
    std::vector<std::string> quits_;  // sources of the quits asked for
    std::vector<engine::Ref<engine::SceneObject>> objects_;

private:
    void ScriptedPass() {
        gui_.BeginScriptedPass();
        Zantic::Zanlib::AdminCanvas::Get()->OnGUI(gui_);
        gui_.EndScriptedPass();
    }
};

} // namespace admintest
