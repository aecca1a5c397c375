// NativeAlert.h: the platform's alert dialog, standing in for the phone's native one.
// Every alert is recorded and logged. A presenter (the program's in-game dialog) shows it and
// answers when the player presses a button; without one the answer comes from the answer hook
// (a test) at the next frame, and without a hook the first button is taken, as a player
// dismissing the dialog would. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct AlertRequest {
    std::string title;                 // dialog title
    std::string message;               // dialog text
    std::vector<std::string> buttons;  // button labels, left to right
};

class NativeAlert {
public:
    // Index of the pressed button.
    using AnswerCallback = std::function<void(int button)>;
    // Chooses the pressed button for a request.
    using AnswerHook = std::function<int(const AlertRequest&)>;
    // Shows a request and calls the answer once, later; returns false when it cannot show it
    // (then the hook or the first button answers).
    using Presenter = std::function<bool(const AlertRequest&, AnswerCallback)>;

    // Shows an alert; `onAnswer` (optional) runs at a later frame with the pressed button.
    static void Show(const std::string& title, const std::string& message,
                     std::vector<std::string> buttons = {"OK"}, AnswerCallback onAnswer = {});
    // Every alert shown so far, oldest first.
    static std::vector<AlertRequest> Shown();
    static void SetAnswerHook(AnswerHook hook);
    // Installs (or, with an empty function, removes) the presenter.
    static void SetPresenter(Presenter presenter);
    // Forgets the alerts and the hook (tests).
    static void Reset();
};

} // namespace engine
