// AlertDialog.h: the platform's native alerts shown as an in-game dialog in the window.
//
// While it lives, the presenter takes every engine::NativeAlert: alerts queue and show one at a
// time in `Dialog` (a layout whose "Panel" holds a "Title" and a "Message" text and a "Buttons"
// row with an inactive "ButtonTemplate" carrying a "Label"), one cloned button per choice; a
// press hides the dialog, answers with that button's index and shows the next alert. When the
// presenter goes, alerts still waiting are answered with -1 (no button pressed), so no caller
// waits for ever and none takes it for a choice.
// Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/platform/NativeAlert.h"

#include <deque>
#include <vector>

namespace Zantic::Zanlib {

class AlertDialogPresenter : public engine::Component {
public:
    engine::Ref<engine::SceneObject> Dialog;  // the dialog's root, inactive while no alert shows

    // Alerts waiting (the one on screen included).
    size_t Pending() const { return queue_.size(); }
    // The alert on screen, or null.
    const engine::AlertRequest* Showing() const { return showing_ ? &queue_.front().request : nullptr; }
    // Presses the button at `index` of the alert on screen (what a click on it does).
    void Press(int index);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Item {
        engine::AlertRequest request;
        engine::NativeAlert::AnswerCallback answer;
    };
    void ShowNext();

    std::deque<Item> queue_;                          // front: on screen once showing_
    bool showing_ = false;
    std::vector<engine::Ref<engine::SceneObject>> buttons_;  // clones for the alert on screen
};

} // namespace Zantic::Zanlib
