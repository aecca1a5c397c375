/*
 * Answers the SDK's calls from one process-wide state, a function-local static reached through
 * S(). The SDK calls append to a log, and app events also go to a list behind a mutex. Init copies
 * the scripted outcome and posts the answer to the main scheduler, which sets the flag and runs
 * the callback. Reset restores the defaults and raises a generation number, so that an answer
 * still waiting from before it does nothing.
 */
#include "engine/sdk/SocialSdk.h"

#include "engine/async/Assert.h"
#include "engine/async/Scheduler.h"

#include <mutex>

namespace engine {

namespace {

struct SocialState {
    SdkCallLog log;                      // recorded calls
    std::mutex mutex;                    // guards events
    std::vector<SocialAppEvent> events;  // logged app events
    bool initialized = false;            // reports itself initialised
    bool initSucceeds = true;            // script of the next Init
    uint64_t generation = 0;             // stale posts are dropped after Reset
};

SocialState& S() {
    static SocialState s;
    return s;
}

} // namespace

bool SocialSdk::IsInitialized() { return S().initialized; }

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    ENGINE_ASSERT_MAIN_THREAD();
    (void)onHideUnity;
    S().log.Add("Init");
    // Copied now, so a ScriptInitSucceeds call made before the posted answer runs affects only a
    // later Init.
    bool succeeds = S().initSucceeds;
    uint64_t gen = S().generation;
    Scheduler::Main().Post([onInitComplete = std::move(onInitComplete), succeeds, gen] {
        // Posted at generation 0, then Reset makes it 1: 0 != 1, so neither the flag nor the
        // callback is touched.
        if (gen != S().generation) return;
        if (succeeds) S().initialized = true;
        // Runs after a failed start too; the caller learns the outcome from IsInitialized, which
        // is already up to date here.
        if (onInitComplete) onInitComplete();
    });
}

void SocialSdk::EnableAutoLogAppEvents(bool enabled) { S().log.Add("EnableAutoLogAppEvents", {enabled}); }
void SocialSdk::ActivateApp() {
    ENGINE_ASSERT_MAIN_THREAD();
    S().log.Add("ActivateApp");
}

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum, nlohmann::ordered_json parameters) {
    ENGINE_ASSERT_MAIN_THREAD();
    S().log.Add("LogAppEvent", {name});
    std::lock_guard lock(S().mutex);
    S().events.push_back({name, valueToSum, std::move(parameters)});
}

void SocialSdk::ScriptInitSucceeds(bool succeeds) { S().initSucceeds = succeeds; }
void SocialSdk::SetInitializedForTests(bool initialized) { S().initialized = initialized; }

std::vector<SocialAppEvent> SocialSdk::Events() {
    std::lock_guard lock(S().mutex);
    // The copy is made while the lock is held, so the caller can read it without locking.
    return S().events;
}

SdkCallLog& SocialSdk::Log() { return S().log; }

void SocialSdk::Reset() {
    SocialState& s = S();
    s.log.Clear();
    {
        std::lock_guard lock(s.mutex);
        s.events.clear();
    }
    s.initialized = false;
    s.initSucceeds = true;
    ++s.generation;
}

} // namespace engine
