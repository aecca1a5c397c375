/*
 * Keeps the prompt's switches, its pending count and its recorded calls in one function-local
 * static state. A request raises the count and posts a task to the main scheduler; that task asks
 * the hook, lowers the count and then runs the callback. The hook is read when the task runs, so
 * one set after the request still decides the answer.
 */
#include "engine/platform/ReviewPrompt.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
struct PromptState {
    bool canRequest = true;
    bool disabled = false;
    int showing = 0;
    ReviewPrompt::AnswerHook hook;
    std::vector<std::optional<ReviewPrompt::Content>> requests;
    std::vector<RatingAction> defaults;
};
PromptState& S() {
    static PromptState s;
    return s;
}
} // namespace

const char* RatingActionName(RatingAction action) {
    switch (action) {
    case RatingAction::Refuse: return "Refuse";
    case RatingAction::Postpone: return "Postpone";
    case RatingAction::Feedback: return "Feedback";
    case RatingAction::Rate: return "Rate";
    }
    return "Postpone";
}

// Two separate switches: SetCanRequest(true) does not undo DisableRequests; only Reset does.
bool ReviewPrompt::CanRequestRating() { return S().canRequest && !S().disabled; }

void ReviewPrompt::RequestRating(std::optional<Content> content, Callback callback) {
    S().requests.push_back(content);
    Log::Info("review prompt: rating requested");
    ++S().showing;
    Scheduler::Main().Post([content, callback = std::move(callback)] {
        const RatingAction a = S().hook ? S().hook(content) : RatingAction::Postpone;
        // Lowered before the callback, which therefore sees its own dialog as closed. The guard
        // keeps the count from going negative when Reset ran while the task was pending.
        if (S().showing > 0) --S().showing;
        if (callback) callback(a);
    });
}

void ReviewPrompt::PerformDefault(RatingAction action) {
    S().defaults.push_back(action);
    Log::Info(std::string("review prompt: default behaviour for ") + RatingActionName(action));
}

void ReviewPrompt::DisableRequests() { S().disabled = true; }
bool ReviewPrompt::IsDialogShowing() { return S().showing > 0; }
void ReviewPrompt::SetAnswerHook(AnswerHook hook) { S().hook = std::move(hook); }
void ReviewPrompt::SetCanRequest(bool can) { S().canRequest = can; }
std::vector<std::optional<ReviewPrompt::Content>> ReviewPrompt::Requests() { return S().requests; }
std::vector<RatingAction> ReviewPrompt::DefaultsPerformed() { return S().defaults; }
void ReviewPrompt::Reset() { S() = PromptState{}; }

} // namespace engine
