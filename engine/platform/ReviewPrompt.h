// ReviewPrompt.h: stand-in for the mobile-services package's store-review prompt.
//
// A request is recorded and logged; the player's action comes back at the next frame from the
// answer hook (a test, or the program's window), else as Postpone, as a player closing the
// dialog would. While the answer is pending the dialog counts as on screen. Disabling stops later
// requests (CanRequestRating turns false). PerformDefault records the default behaviour asked for
// (Rate would open the store page). Main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The player's action, in the package's order.
enum class RatingAction { Refuse = 0, Postpone = 1, Feedback = 2, Rate = 3 };

// "Refuse", "Postpone", "Feedback", "Rate".
const char* RatingActionName(RatingAction action);

class ReviewPrompt {
public:
    // Dialog content a request may carry.
    struct Content {
        std::string refuseText;  // the refuse button's label
    };
    using Callback = std::function<void(RatingAction)>;
    using AnswerHook = std::function<RatingAction(const std::optional<Content>&)>;

    // Whether a rating can be requested now.
    static bool CanRequestRating();
    // Shows the prompt; `callback` gets the player's action at a later frame.
    static void RequestRating(std::optional<Content> content, Callback callback);
    // The package's default behaviour for an action (recorded).
    static void PerformDefault(RatingAction action);
    // No further requests on this install.
    static void DisableRequests();
    // Whether the prompt's dialog is on screen.
    static bool IsDialogShowing();

    // ---- Tests ----
    static void SetAnswerHook(AnswerHook hook);
    static void SetCanRequest(bool can);
    static std::vector<std::optional<Content>> Requests();
    static std::vector<RatingAction> DefaultsPerformed();
    static void Reset();
};

} // namespace engine
