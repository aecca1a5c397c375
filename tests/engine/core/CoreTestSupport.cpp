/*
 * Records the life-cycle steps of test components as text and gives each test a fresh engine to
 * run them in. Probe callbacks append "label:Step" lines to one process-wide journal, which
 * LabelsOf and CountOf search afterwards. SetUp registers the component types before the engine
 * exists and empties the journal, so lines of an earlier test do not count. The journal has no
 * lock and must be used from one thread at a time.
 */
#include "tests/engine/core/CoreTestSupport.h"

#include <algorithm>

namespace coretest {

std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

std::vector<std::string> LabelsOf(const std::string& step) {
    std::vector<std::string> out;
    // The colon keeps "Update" from also matching "a:LateUpdate".
    std::string suffix = ":" + step;
    for (auto& line : Journal())
        if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(line.substr(0, line.size() - suffix.size()));
    return out;
}

int CountOf(const std::string& label, const std::string& step) {
    return static_cast<int>(std::count(Journal().begin(), Journal().end(), label + ":" + step));
}

void Probe::Awake() {
    // Logged before the hook runs, so whatever the hook writes to the journal comes after this
    // step.
    Log("Awake");
    if (onAwake) onAwake(*this);
}

void Probe::Update() {
    Log("Update");
    if (onUpdate) onUpdate(*this);
}

void RegisterTypes() {
    // SetUp calls this for every test, but the registry outlives them, so only the first call may
    // register.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<Probe>("Probe").Field("label", &Probe::label);
    r.Register<FirstProbe>("FirstProbe").Field("label", &Probe::label);
    r.Register<EarlyProbe>("EarlyProbe").Field("label", &Probe::label);
    r.Register<LateProbe>("LateProbe").Field("label", &Probe::label);
    r.Register<LastProbe>("LastProbe").Field("label", &Probe::label);
    r.Register<Everything>("Everything")
        .Field("f", &Everything::f)
        .Field("d", &Everything::d)
        .Field("i", &Everything::i)
        .Field("b", &Everything::b)
        .Field("s", &Everything::s)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("color", &Everything::color)
        .Field("q", &Everything::q)
        .EnumField("shape", &Everything::shape, {{"Round", 0}, {"Square", 1}, {"Star", 7}})
        .Field("rawEnum", &Everything::rawEnum)
        .Field("target", &Everything::target)
        .Field("probe", &Everything::probe)
        .Field("points", &Everything::points)
        .Field("targets", &Everything::targets);
}

void CoreTest::SetUp() {
    RegisterTypes();
    engine::Log::SetEchoToStderr(false);
    Journal().clear();
    clock_ = std::make_shared<engine::ManualClock>(100.0);
    engine::EngineConfig cfg;
    cfg.clock = clock_;
    cfg.fixedDelta = 1.0 / 60.0;
    engine_ = std::make_unique<engine::Engine>(cfg);
}

void CoreTest::TearDown() {
    // The engine goes while the console is still muted, since destroying its objects runs
    // callbacks that may log.
    engine_.reset();
    engine::Log::SetEchoToStderr(true);
}

} // namespace coretest
