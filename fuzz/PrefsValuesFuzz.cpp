// PrefsValuesFuzz.cpp: values in the prefs store, as a damaged or edited store hands them to the
// framework's state. Every key of every property of the framework state gets a value built from
// the input (the first 4 bytes as an int or a float, the rest as text; the kind rotates with
// the first byte, so a key may also hold a kind its property does not read); then a fresh state
// reads every property, the run start derives its numbers and a record's timings are taken.
#include "fuzz/FuzzTarget.h"

#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "framework/state/DictStateProperty.h"
#include "framework/state/InfraState.h"
#include "framework/state/InfraStateLogic.h"
#include "framework/state/ZanticPrefs.h"

#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <vector>

using namespace Zantic::Zanlib;

namespace {

// Every stored name of the state's properties.
void CollectNames(const StateBase& state, std::vector<std::string>& out) {
    for (const auto* p : state.StateProperties()) out.push_back(p->SettingName());
    for (const auto* s : state.SubStates()) CollectNames(*s, out);
}

// Reads every property of the state as the program would.
void ReadAll(const StateBase& state) {
    for (const auto* p : state.StateProperties()) {
        (void)p->ToString();
        if (const auto* single = dynamic_cast<const SingleStatePropertyBase*>(p)) (void)single->ValueAsObject();
        else if (const auto* dict = dynamic_cast<const DictStateProperty<>*>(p)) (void)dict->ItemsAsObjectPairs();
    }
    for (const auto* s : state.SubStates()) ReadAll(*s);
}

// A record's timing fields.
struct Timings {
    int64_t time_ms = 0, session_ms = 0, game_ms = 0, run_ms = 0, record_age_ms = 0, session_screen_ms = 0,
            game_screen_ms = 0;
    std::string local_time, local_date;
    int32_t record_num = 0, session_num = 0;
};

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        InfraState probe;
        CollectNames(probe, out);
        return out;
    }();
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (engine::Log::SetEchoToStderr(false), !Names().empty());
    if (!ready || size < 4) return 0;
    int32_t asInt = 0;
    float asFloat = 0;
    std::memcpy(&asInt, data, 4);
    std::memcpy(&asFloat, data, 4);
    const std::string text(FuzzText(data + 4, size - 4));
    const std::string prefixes[] = {"", ZanticPrefs::LONG_PREFIX, std::string(ZanticPrefs::LONG_PREFIX) + ZanticPrefs::DATETIME_PREFIX,
                                    ZanticPrefs::ENUM_PREFIX};
    engine::PrefsStore& store = engine::PrefsStore::Main();  // in memory
    (void)store.DeleteAll();
    size_t i = data[0];
    for (const std::string& name : Names())
        for (const std::string& prefix : prefixes) {
            switch (i++ % 3) {
                case 0: store.SetInt(prefix + name, asInt); break;
                case 1: store.SetFloat(prefix + name, asFloat); break;
                case 2: store.SetString(prefix + name, text); break;
            }
        }
    InfraStateLogic::ResetForNewRun();
    InfraState state;
    ReadAll(state);
    const int64_t now = 1'700'000'000'000;
    (void)InfraStateLogic::MarkRunStart("1.0", now);
    Timings t;
    std::tm local{};
    InfraStateLogic::FillBeaconTimings(t, now, local);
    (void)InfraStateLogic::InstallId();
    return 0;
}
