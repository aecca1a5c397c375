// CoreTestSupport.h: recording components and an engine fixture for the core tests.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace coretest {

// Every life-cycle call of every Probe, as "label:Step".
std::vector<std::string>& Journal();
// The journal lines whose step is `step`, as labels.
std::vector<std::string> LabelsOf(const std::string& step);
// How many lines equal "label:step".
int CountOf(const std::string& label, const std::string& step);

class Probe : public engine::Component {
public:
    Probe() = default;
    explicit Probe(std::string l) : label(std::move(l)) {}
    std::string label;                     // names this probe in the journal
    std::function<void(Probe&)> onUpdate;  // optional extra work in Update
    std::function<void(Probe&)> onAwake;   // optional extra work in Awake

protected:
    void Awake() override;
    void OnEnable() override { Log("OnEnable"); }
    void OnDisable() override { Log("OnDisable"); }
    void Start() override { Log("Start"); }
    void Update() override;
    void LateUpdate() override { Log("LateUpdate"); }
    void OnEndOfFrame() override { Log("OnEndOfFrame"); }
    void OnApplicationFocus(bool f) override { Log(f ? "Focus1" : "Focus0"); }
    void OnApplicationPause(bool p) override { Log(p ? "Pause1" : "Pause0"); }
    void OnApplicationQuit() override { Log("Quit"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void Log(const char* step) { Journal().push_back(label + ":" + step); }
};

// Same probe, declaring other script orders.
class FirstProbe : public Probe {
public:
    static constexpr int kScriptOrder = engine::ScriptOrder::First;
    using Probe::Probe;
};
class EarlyProbe : public Probe {
public:
    static constexpr int kScriptOrder = -500;
    using Probe::Probe;
};
class LateProbe : public Probe {
public:
    static constexpr int kScriptOrder = 10;
    using Probe::Probe;
};
class LastProbe : public Probe {
public:
    static constexpr int kScriptOrder = engine::ScriptOrder::Last;
    using Probe::Probe;
};

enum class Shape { Round = 0, Square = 1, Star = 7 };

// One member of every field kind.
class Everything : public engine::Component {
public:
    float f = 0;
    double d = 0;
    int i = 0;
    bool b = false;
    std::string s;
    engine::Vec2 v2;
    engine::Vec3 v3;
    engine::Color color;
    engine::Quat q;
    Shape shape = Shape::Round;
    int rawEnum = 0;
    engine::Ref<engine::SceneObject> target;
    engine::Ref<Probe> probe;
    std::vector<engine::Vec2> points;
    std::vector<engine::Ref<engine::SceneObject>> targets;
    bool targetSetAtAwake = false;  // the reference was resolved before Awake

protected:
    void Awake() override { targetSetAtAwake = static_cast<bool>(target); }
};

// Not registered: cannot be saved or copied.
class Unregistered : public engine::Component {};

// Registers the types above once per process.
void RegisterTypes();

// A fresh engine on a manual clock at 60 frames per second, journal cleared, console muted.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::shared_ptr<engine::ManualClock> clock_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace coretest
