/*
 * Shows native alerts one at a time in a scene dialog and hands the chosen button's index back to
 * whoever raised the alert. Awake installs a handler that queues each request with its answer
 * callback; ShowNext fills the dialog from the front of the queue, and a click on a cloned button
 * leads to Press, which answers and moves on. The showing_ flag keeps a new alert from replacing
 * the one on screen. OnDestroy withdraws the handler and answers what is left.
 */
#include "framework/ui/AlertDialog.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Zantic::Zanlib {

namespace {
// Remembers which presenter installed the current handler; a later Awake takes the place over.
engine::Ref<AlertDialogPresenter>& Installed() {
    static engine::Ref<AlertDialogPresenter> p;
    return p;
}

void SetText(engine::SceneObject* o, const std::string& s) {
    if (!o) return;
    if (auto* t = o->GetComponent<engine::ui::Text>()) t->text = s;
}
} // namespace

void AlertDialogPresenter::Awake() {
    if (auto* d = Dialog.Get()) d->SetActive(false);
    Installed() = engine::Ref<AlertDialogPresenter>(this);
    engine::Ref<AlertDialogPresenter> self(this);
    engine::NativeAlert::SetPresenter([self](const engine::AlertRequest& req, engine::NativeAlert::AnswerCallback answer) {
        // Returning false declines the alert: nothing is queued and the answer callback is not
        // called from here.
        if (!self || !self->Dialog) return false;
        self->queue_.push_back({req, std::move(answer)});
        self->ShowNext();
        return true;
    });
}

void AlertDialogPresenter::OnDestroy() {
    // Only the presenter that installed the current handler removes it; an older one going away
    // must not cut off its successor.
    if (Installed().Get() == this) {
        engine::NativeAlert::SetPresenter({});
        Installed().Reset();
    }
    // No button was pressed: -1, which no caller reads as its "yes" (a first button would be the
    // right-hand, accepting one of a two-button alert on Android).
    std::deque<Item> waiting;
    // The queue is emptied into a local first, so a callback that reaches this presenter cannot
    // alter the list being walked. The alert on screen is still in the queue and gets -1 as well.
    waiting.swap(queue_);
    for (Item& item : waiting)
        if (item.answer) item.answer(-1);
}

void AlertDialogPresenter::ShowNext() {
    if (showing_ || queue_.empty()) return;
    engine::SceneObject* dialog = Dialog.Get();
    // Without a dialog showing_ stays false and the alert stays queued, so a later call can still
    // show it.
    if (!dialog) return;
    showing_ = true;
    const engine::AlertRequest& req = queue_.front().request;
    SetText(dialog->FindChild("Panel/Title"), req.title);
    SetText(dialog->FindChild("Panel/Message"), req.message);
    for (auto& b : buttons_)
        if (b) engine::DestroyImmediate(b.Get());
    buttons_.clear();
    engine::SceneObject* row = dialog->FindChild("Panel/Buttons");
    engine::SceneObject* templ = row ? row->FindChild("ButtonTemplate") : nullptr;
    if (templ) {
        // Clones are made from an inactive template and switched on only after they have their
        // label and click handler.
        templ->SetActive(false);
        engine::Ref<AlertDialogPresenter> self(this);
        for (size_t i = 0; i < req.buttons.size(); ++i) {
            engine::SceneObject& b = engine::Instantiate(*templ, row);
            b.SetName("Button" + std::to_string(i));
            SetText(b.FindChild("Label"), req.buttons[i]);
            if (auto* button = b.GetComponent<engine::ui::Button>())
                button->onClick.Subscribe([self, i] { if (self) self->Press(int(i)); });
            b.SetActive(true);
            buttons_.push_back(engine::Ref<engine::SceneObject>(&b));
        }
    }
    dialog->SetActive(true);
}

void AlertDialogPresenter::Press(int index) {
    // Ignores a press when no alert is on screen.
    if (!showing_ || queue_.empty()) return;
    // The item leaves the queue and showing_ is cleared before the callback, which may raise
    // another alert. With A and B queued, pressing A while its answer raises C leaves B and C; C's
    // arrival already shows B, and the ShowNext below then returns at once.
    Item item = std::move(queue_.front());
    queue_.pop_front();
    showing_ = false;
    if (auto* d = Dialog.Get()) d->SetActive(false);
    if (item.answer) item.answer(index);
    ShowNext();
}

} // namespace Zantic::Zanlib
