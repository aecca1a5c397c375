/*
 * Records each alert in one function-local static state, offers it to the presenter if one is set,
 * and otherwise posts a task to the main scheduler that picks a button. Both routes bring an
 * out-of-range index back to 0, and the hook is looked up when the task runs, so one set after
 * Show still counts.
 */
#include "engine/platform/NativeAlert.h"

#include "engine/async/Assert.h"
#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"

#include <memory>
#include <utility>

namespace engine {

namespace {
struct AlertState {
    std::vector<AlertRequest> shown;
    NativeAlert::AnswerHook hook;
    NativeAlert::Presenter presenter;
};
AlertState& S() {
    static AlertState s;
    return s;
}
} // namespace

void NativeAlert::Show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                       AnswerCallback onAnswer) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (buttons.empty()) buttons.push_back("OK");
    AlertRequest req{title, message, std::move(buttons)};
    S().shown.push_back(req);
    Log::Info("alert: " + title + ": " + message);
    if (S().presenter) {
        // The answer is taken once, whatever the presenter does, and only with a valid index.
        auto once = std::make_shared<AnswerCallback>(std::move(onAnswer));
        const size_t count = req.buttons.size();
        AnswerCallback answer = [once, count](int button) {
            if (!*once) return;
            // The callback is moved out and the shared slot emptied before the call, so a second
            // or nested answer finds nothing to run.
            AnswerCallback fn = std::move(*once);
            *once = nullptr;
            if (button < 0 || button >= static_cast<int>(count)) button = 0;
            fn(button);
        };
        if (S().presenter(req, answer)) return;
        // The fallback goes through the same one-shot wrapper: if the presenter answered and still
        // returned false, the posted task's answer is dropped.
        onAnswer = [answer](int b) { answer(b); };
    }
    if (!onAnswer) return;
    // The dialog answers later, never inside Show: callers may still be setting up.
    Scheduler::Main().Post([req, onAnswer = std::move(onAnswer)] {
        int button = S().hook ? S().hook(req) : 0;
        if (button < 0 || button >= static_cast<int>(req.buttons.size())) button = 0;
        onAnswer(button);
    });
}

std::vector<AlertRequest> NativeAlert::Shown() { return S().shown; }

void NativeAlert::SetAnswerHook(AnswerHook hook) { S().hook = std::move(hook); }

void NativeAlert::SetPresenter(Presenter presenter) { S().presenter = std::move(presenter); }

void NativeAlert::Reset() { S() = AlertState{}; }

} // namespace engine
