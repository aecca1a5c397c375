/*
 * Records analytics, messaging and topic calls in one process-wide state and answers them from
 * scripted values. A dependency check hands the scripted status to its callback on a new thread,
 * while topic calls finish their tasks through the main scheduler. Tokens and messages go straight
 * to the installed handler on the delivering thread. One mutex guards this state apart from the
 * call log, and callbacks run outside it so that they can call back in.
 */
#include "engine/sdk/AppAnalyticsSdk.h"

#include "engine/async/Scheduler.h"
#include "engine/async/TaskCompletionSource.h"

#include <mutex>
#include <stdexcept>
#include <thread>

namespace engine {

namespace {

struct AppAnalyticsState {
    SdkCallLog log;                                           // recorded calls
    std::mutex mutex;                                         // guards everything below
    std::vector<AnalyticsEvent> events;                       // logged events
    DependencyStatus status = DependencyStatus::Available;    // script of the check
    std::string topicFailure;                                 // "" : topic calls succeed
    bool defaultApp = false;                                  // a check found the SDK available
    std::function<void(const std::string&)> onToken;          // token handler
    std::function<void(const CloudMessage&)> onMessage;       // message handler
    std::vector<std::thread> workers;                         // running dependency checks

    // Destroying a thread that is still joinable ends the program, so checks nobody waited for are
    // joined here.
    ~AppAnalyticsState() {
        for (auto& t : workers)
            if (t.joinable()) t.join();
    }
};

AppAnalyticsState& S() {
    static AppAnalyticsState s;
    return s;
}

Task<void> TopicCall(const char* op, const std::string& topic) {
    S().log.Add(op, {topic});
    std::string failure;
    {
        std::lock_guard lock(S().mutex);
        // Copied at the time of the call: scripting another outcome later does not change a task
        // already handed out.
        failure = S().topicFailure;
    }
    TaskCompletionSource<void> tcs;
    // The lambda holds its own copies, since it may run after this function has returned.
    Scheduler::Main().Post([tcs, failure] {
        if (failure.empty()) (void)tcs.TrySetResult();
        else (void)tcs.TrySetException(std::runtime_error(failure));
    });
    return tcs.GetTask();
}

} // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

void AppAnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    S().log.Add("CheckAndFixDependenciesAsync");
    std::lock_guard lock(S().mutex);
    DependencyStatus status = S().status;
    // Set on the calling thread, before the callback can run. A later unavailable check does not
    // clear it; only Reset does.
    if (status == DependencyStatus::Available) S().defaultApp = true;
    // The status is captured by value, so a running check keeps the answer that was scripted when
    // it began.
    S().workers.emplace_back([done = std::move(done), status] {
        // Calling an empty std::function throws, and an exception leaving a thread ends the
        // program, hence the test.
        if (done) done(status);
    });
}

bool AppAnalyticsSdk::HasDefaultApp() {
    std::lock_guard lock(S().mutex);
    return S().defaultApp;
}

void AppAnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) { S().log.Add("SetAnalyticsCollectionEnabled", {enabled}); }

void AppAnalyticsSdk::LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    S().log.Add("LogEvent", {name});
    std::lock_guard lock(S().mutex);
    // The parameters are kept only here; the call log gets just the event's name.
    S().events.push_back({name, std::move(parameters)});
}

void AppAnalyticsSdk::SetTokenReceivedHandler(std::function<void(const std::string&)> handler) {
    S().log.Add("SetTokenReceivedHandler");
    std::lock_guard lock(S().mutex);
    S().onToken = std::move(handler);
}

void AppAnalyticsSdk::SetMessageReceivedHandler(std::function<void(const CloudMessage&)> handler) {
    S().log.Add("SetMessageReceivedHandler");
    std::lock_guard lock(S().mutex);
    S().onMessage = std::move(handler);
}

Task<void> AppAnalyticsSdk::SubscribeAsync(const std::string& topic) { return TopicCall("SubscribeAsync", topic); }
Task<void> AppAnalyticsSdk::UnsubscribeAsync(const std::string& topic) { return TopicCall("UnsubscribeAsync", topic); }

void AppAnalyticsSdk::ScriptDependencyStatus(DependencyStatus status) {
    std::lock_guard lock(S().mutex);
    S().status = status;
}

void AppAnalyticsSdk::ScriptTopicFailure(std::string message) {
    std::lock_guard lock(S().mutex);
    S().topicFailure = std::move(message);
}

void AppAnalyticsSdk::DeliverToken(const std::string& token) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(S().mutex);
        // The handler is copied out so that it runs without the lock: it may log events or install
        // another handler, which would deadlock on this non-recursive mutex otherwise.
        handler = S().onToken;
    }
    if (handler) handler(token);
}

void AppAnalyticsSdk::DeliverMessage(const CloudMessage& message) {
    std::function<void(const CloudMessage&)> handler;
    {
        std::lock_guard lock(S().mutex);
        handler = S().onMessage;
    }
    // With no handler installed the message is dropped, not kept for a later one.
    if (handler) handler(message);
}

std::vector<AnalyticsEvent> AppAnalyticsSdk::Events() {
    std::lock_guard lock(S().mutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads log.
    return S().events;
}

SdkCallLog& AppAnalyticsSdk::Log() { return S().log; }

void AppAnalyticsSdk::WaitForWorkers() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(S().mutex);
        // Taking the threads out lets the joins happen unlocked; a callback that logs an event
        // needs the mutex and could never finish if it were held here. Not to be called from such
        // a callback, which could end up joining its own thread.
        workers.swap(S().workers);
    }
    for (auto& t : workers) t.join();
}

void AppAnalyticsSdk::Reset() {
    // Runs before the lock is taken, because it locks the same mutex, and before the clearing, so
    // that callbacks still running cannot add events to the fresh state.
    WaitForWorkers();
    S().log.Clear();
    std::lock_guard lock(S().mutex);
    S().events.clear();
    S().status = DependencyStatus::Available;
    S().topicFailure.clear();
    S().defaultApp = false;
    S().onToken = nullptr;
    S().onMessage = nullptr;
}

} // namespace engine
