/*
 * Opens popup windows from JSON templates, fades them in over a darkening backdrop and takes both
 * down again. Open records popup and backdrop in entries_ before the fade and marks the entry open
 * after it; closing considers open entries only, the last one being the newest. A close runs
 * through PopupWindow::Close, which lets ClosePopup fade both out and destroy the backdrop, then
 * gives back the pause and destroys the popup itself.
 */
#include "framework/ui/UIPopupsSystem.h"

#include "engine/async/Combinators.h"
#include "engine/async/Scheduler.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/GameClock.h"
#include "framework/ui/TweenExtensions.h"

#include <optional>

namespace Zantic::Zanlib {

using engine::Ref;
using engine::SceneObject;

namespace {

// Empty until SetTemplateFolder is called; TemplateFolder then falls back to the assets'
// ui/Popups.
std::optional<std::filesystem::path>& FolderSlot() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

std::string Describe(std::exception_ptr e) { return engine::DescribeException(e); }

// The backdrop image's alpha to `to` over `duration`, awaited (also when killed).
engine::Task<void> FadeBackdrop(Ref<engine::ui::Image> img, float to, float duration) {
    // A missing image completes at once, so the WhenAll that joins this with the popup's fade is
    // not held up.
    if (!img) co_return;
    engine::Tween t = engine::Tweens::To([img] { return img ? img->color.a : 0.0f; },
                                         [img](float a) { if (img) img->color.a = a; }, to, std::max(0.0f, duration));
    t.SetUpdate(true).SetTarget(img.Get());
    co_await t.AwaitCompletion();
}

engine::Task<void> Fade(engine::ui::CanvasGroup* group, bool show, float duration) {
    co_await TweenExtensions::SetActiveFade(group, show, duration, 0);
}

} // namespace

// ---------------------------------------------------------------- PopupWindow

std::string PopupWindow::ClassName() const { return Type() ? Type()->name : engine::ComponentTypeName(typeid(*this)); }

void PopupWindow::Start() {
    if (ShouldPauseGame())
        if (GameClock* clock = GameClock::instance.Get()) {
            (void)clock->Pause(true);  // the section is dropped: the close gives the request back
            // Records that this popup really took a pause, so Close resumes only what was taken;
            // without a clock nothing is owed.
            paused_ = true;
        }
    onOpen.Invoke();
    ZanticAnalytics::ScreenOpen(ClassName());
}

engine::Task<void> PopupWindow::Close() {
    if (closing_) co_return;
    // Set before the notices below, so a handler of onCloseBegin that calls Close again returns at
    // once instead of closing twice.
    closing_ = true;
    Ref<PopupWindow> self(this);
    ZanticAnalytics::ScreenClose(ClassName());
    onCloseBegin.Invoke();
    UIPopupsSystem* system = UIPopupsSystem::instance.Get();
    if (!system) throw std::logic_error("no popup system to close '" + ClassName() + "'");
    co_await system->ClosePopup(this);
    // The popup may have been destroyed during the fade; from here on members are reached through
    // self, never through a dangling this.
    if (!self) co_return;
    if (self->paused_) {
        self->paused_ = false;
        if (GameClock* clock = GameClock::instance.Get()) clock->Resume();
    }
    // The handlers run before the destruction, while the popup still exists, and after the pause
    // has been given back.
    self->onCloseEnd.Invoke();
    engine::Destroy(&self->Owner());
}

void PopupWindow::CloseNoAsync() { (void)Close(); }

// ---------------------------------------------------------------- UIPopupsSystem

void UIPopupsSystem::SetTemplateFolder(std::filesystem::path folder) { FolderSlot() = std::move(folder); }

std::filesystem::path UIPopupsSystem::TemplateFolder() {
    return FolderSlot() ? *FolderSlot() : engine::AssetsFolder::Path("ui/Popups");
}

// Keeps the canvases across scene loads, since popups and backdrops are their children and would
// go with them.
void UIPopupsSystem::SingletonAwake() {
    if (!engine::Application::IsPlaying()) return;
    for (auto* c : {PopupsCanvas.Get(), WorldSpaceCanvas.Get(), FullscreenCanvasWidth.Get(), FullscreenCanvasHeight.Get()})
        if (c) engine::DontDestroyOnLoad(c);
}

// IsWorldSpace wins over Fullscreen, and FixedType counts only for a fullscreen popup, where every
// type but Height goes to the width canvas. The result is null only when the default canvas is
// missing too, which Open reports as an error.
SceneObject* UIPopupsSystem::CanvasFor(const PopupWindow& popup) const {
    SceneObject* chosen = nullptr;
    if (popup.IsWorldSpace) chosen = WorldSpaceCanvas.Get();
    else if (!popup.Fullscreen) chosen = PopupsCanvas.Get();
    else if (popup.FixedType == FixedWindowType::Height) chosen = FullscreenCanvasHeight.Get();
    else chosen = FullscreenCanvasWidth.Get();
    return chosen ? chosen : PopupsCanvas.Get();  // a canvas not set in the scene: the default one
}

// Failures before or during the fade reach the failed callback after a clean-up. An exception from
// opened itself takes the same path, so the popup is then removed as well. windowCount_ is lowered
// on failure but not raised here, so it must already include this popup.
engine::Task<void> UIPopupsSystem::Open(std::string name, std::function<bool(PopupWindow&)> check,
                                        std::function<void(PopupWindow&)> opened,
                                        std::function<void(std::exception_ptr)> failed) {
    Ref<UIPopupsSystem> self(this);
    Ref<SceneObject> instance, panel;
    try {
        // The name becomes part of a file path below, so it is checked before any loading.
        if (!engine::ui::SpriteLibrary::IsValidName(name)) throw std::invalid_argument("not a popup name: '" + name + "'");
        co_await engine::Yield();  // templates load asynchronously on the phone: never inside the call
        if (!self) throw std::logic_error("the popup system is gone");
        SceneObject& made = engine::SceneLoader::InstantiateTemplate(TemplateFolder() / (name + ".json"));
        // Kept at once so that the catch block can destroy the object if a later step throws.
        instance = Ref<SceneObject>(&made);
        PopupWindow* popup = made.GetComponent<PopupWindow>();
        if (!popup) throw std::logic_error("template '" + name + "' has no PopupWindow");
        if (!check(*popup)) throw std::logic_error("template '" + name + "' holds another kind of popup");
        popup->Init();
        auto* group = made.GetComponent<engine::ui::CanvasGroup>();
        // The fade works on a canvas group, so a template without one gets it here.
        if (!group) group = &made.AddComponent<engine::ui::CanvasGroup>();
        group->alpha = 0;
        SceneObject* canvas = CanvasFor(*popup);
        if (!canvas) throw std::logic_error("no canvas for popups in the scene");
        // The backdrop goes first, so the popup is drawn over it.
        SceneObject& back = SceneObject::Create("Panel", canvas);
        engine::ui::EnsureRect(back).Stretch();
        auto& img = back.AddComponent<engine::ui::Image>();
        img.color = engine::Color{0, 0, 0, 0};
        panel = Ref<SceneObject>(&back);
        (void)made.SetParent(canvas, false);  // a fresh root under a canvas: cannot refuse
        // Not open yet: during the fade-in CurrentPopups and the close methods pass over this
        // entry, while CurrentPanels already lists its backdrop.
        entries_.push_back({instance, panel, false});
        Ref<PopupWindow> p(popup);
        // Both fades run together. They also end when their tweens are killed, so finishing does
        // not prove that the popup survived; hence the check that follows.
        co_await engine::WhenAll(Fade(group, true, FadeInDuration), FadeBackdrop(Ref<engine::ui::Image>(&img), 0.5f, FadeInDuration));
        if (!self || !p) throw std::logic_error("popup '" + name + "' was destroyed while opening");
        // The entry is looked up again because other popups may have been added or removed during
        // the await, which would invalidate a kept reference or index.
        for (Entry& e : self->entries_)
            if (e.popup.Get() == instance.Get()) e.open = true;
        opened(*p);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        ZanticAnalytics::Error("popup.open", {{"window", name}, {"err", Describe(error)}});
        if (self) {
            --self->windowCount_;
            std::erase_if(self->entries_, [&](const Entry& e) { return e.popup.Get() == instance.Get(); });
        }
        if (panel) engine::Destroy(panel.Get());
        if (instance) engine::Destroy(instance.Get());
        failed(error);
    }
}

// Searches from the newest entry and closes through the window, so its notices and pause are
// handled too. With A and B open and C still fading in, B is closed. Having none gives a failed
// task instead of a throw from the call.
engine::Task<void> UIPopupsSystem::CloseCurrentPopup() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->open && it->popup)
            if (auto* p = it->popup->GetComponent<PopupWindow>()) return p->Close();
    return engine::Task<void>::FromException(std::make_exception_ptr(std::logic_error("no popup to close")));
}

// A null popup means the newest open one. The popup object is left to the caller: it is faded and
// deactivated here, but only the backdrop is destroyed.
engine::Task<void> UIPopupsSystem::ClosePopup(PopupWindow* popup) {
    auto it = entries_.end();
    for (auto e = entries_.begin(); e != entries_.end(); ++e)
        if (e->open && e->popup && (popup ? e->popup.Get() == &popup->Owner() : true)) it = e;  // the last match
    if (it == entries_.end()) throw std::logic_error("no popup to close");
    // Copied and erased before the fade, so a further close finds the next popup down and no
    // iterator is used after the await.
    Entry entry = *it;
    entries_.erase(it);
    --windowCount_;
    auto* group = entry.popup ? entry.popup->GetComponent<engine::ui::CanvasGroup>() : nullptr;
    Ref<engine::ui::Image> img(entry.panel ? entry.panel->GetComponent<engine::ui::Image>() : nullptr);
    co_await engine::WhenAll(Fade(group, false, FadeOutDuration), FadeBackdrop(img, 0, FadeOutDuration));
    if (entry.panel) engine::Destroy(entry.panel.Get());
}

std::vector<SceneObject*> UIPopupsSystem::CurrentPopups() const {
    std::vector<SceneObject*> out;
    for (const Entry& e : entries_)
        if (e.open && e.popup) out.push_back(e.popup.Get());
    return out;
}

std::vector<SceneObject*> UIPopupsSystem::CurrentPanels() const {
    std::vector<SceneObject*> out;
    for (const Entry& e : entries_)
        if (e.panel) out.push_back(e.panel.Get());
    return out;
}

void RegisterPopupWindow() {
    auto& r = engine::ComponentRegistry::Instance();
    // One check covers both registrations below, so a repeated call changes nothing.
    if (r.Find<PopupWindow>()) return;
    r.Register<PopupWindow>("PopupWindow")
        .Field("IsWorldSpace", &PopupWindow::IsWorldSpace)
        .Field("Fullscreen", &PopupWindow::Fullscreen)
        .EnumField("FixedType", &PopupWindow::FixedType, {{"Width", 0}, {"Height", 1}, {"Mixed", 2}});
    r.Register<UIPopupsSystem>("UIPopupsSystem")
        .Field("PopupsCanvas", &UIPopupsSystem::PopupsCanvas)
        .Field("WorldSpaceCanvas", &UIPopupsSystem::WorldSpaceCanvas)
        .Field("FullscreenCanvasWidth", &UIPopupsSystem::FullscreenCanvasWidth)
        .Field("FullscreenCanvasHeight", &UIPopupsSystem::FullscreenCanvasHeight)
        .Field("FadeInDuration", &UIPopupsSystem::FadeInDuration)
        .Field("FadeOutDuration", &UIPopupsSystem::FadeOutDuration);
}

} // namespace Zantic::Zanlib
