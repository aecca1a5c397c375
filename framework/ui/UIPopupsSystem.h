// UIPopupsSystem.h: popups opened from templates over a dark backdrop, on a stack.
//
// A popup is a template file "<popups folder>/<ClassName>.json" (assets/ui/Popups/) whose root
// carries a PopupWindow (or a subclass, registered under ClassName). OpenPopup places it on one
// of four canvases (world-space, the default one, or a full-screen one fixed by height or by
// width), lays a black "Panel" backdrop under it, fades both in (the backdrop to alpha 0.5) and
// completes the handle's open; a close fades both out, destroys the backdrop, completes the
// handle's close and destroys the popup. A popup may pause the game clock while it is open and
// reports "screen.open" / "screen.close".
//
// Safety over the letter: a failed opening (missing template, wrong type, failing init) is
// reported ("popup.open") and faults the handle's open and close, so nobody awaits it for ever;
// and a popup's Close acts on that popup and its own backdrop, never on another one above it.
// Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "framework/base/Singleton.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

enum class FixedWindowType { Width = 0, Height = 1, Mixed = 2 };

class PopupWindow : public engine::Component {
public:
    bool IsWorldSpace = false;                     // goes on the world-space canvas
    bool Fullscreen = false;                       // goes on a full-screen canvas
    FixedWindowType FixedType = FixedWindowType::Width;  // Height: the height-fixed one
    engine::Event<> onOpen;                        // its first frame
    engine::Event<> onCloseBegin;                  // a close starts
    engine::Event<> onCloseEnd;                    // a close ended, just before it is destroyed

    // Calls OnOpened (the popup system calls it right after `init`).
    void Init() { OnOpened(); }
    // Closes this popup (see the header); reports the failure to the awaiter.
    engine::Task<void> Close();
    void CloseNoAsync();
    // The registered type name its template is found by.
    std::string ClassName() const;

protected:
    virtual void OnOpened() {}
    virtual bool ShouldPauseGame() { return false; }
    void Start() override;

private:
    bool paused_ = false;   // holds a pause request of the game clock
    bool closing_ = false;  // a close is running
};

// One OpenPopup call: await its opening and its closing, read the popup.
template <typename T> class WindowHandle {
public:
    // The popup once it has opened (null before, and once it is destroyed).
    T* Window() const { return window_->Get(); }

    engine::Task<void> WaitForOpen() const { return open_.GetTask(); }
    engine::Task<void> WaitForClose() const { return close_.GetTask(); }
    // Waits for the close, then reads the popup's answer (before it is destroyed).
    template <typename R> engine::Task<R> WaitForClose(std::function<R(T&)> getter) const {
        return ReadAfterClose<R>(close_.GetTask(), window_, std::move(getter));
    }
    void MarkOpen(T& window) {
        *window_ = engine::Ref<T>(&window);
        auto closeTcs = close_;
        window.onCloseEnd.Subscribe([closeTcs] { (void)closeTcs.TrySetResult(); });
        MarkOpened();
    }
    void MarkOpened() { (void)open_.TrySetResult(); }
    void MarkClosed() { (void)close_.TrySetResult(); }
    // Fails both waits (a failed opening).
    // Fails both waits (a failed opening). The failure is already reported ("popup.open"), so a
    // wait nobody makes is not reported again as unobserved.
    void MarkFailed(std::exception_ptr error) {
        (void)open_.TrySetException(error);
        (void)close_.TrySetException(error);
        (void)open_.GetTask().Exception();
        (void)close_.GetTask().Exception();
    }

private:
    template <typename R>
    static engine::Task<R> ReadAfterClose(engine::Task<void> closed, std::shared_ptr<engine::Ref<T>> window,
                                          std::function<R(T&)> getter) {
        co_await closed;
        T* w = window->Get();
        if (!w) throw std::runtime_error("the popup was gone before its answer was read");
        co_return getter(*w);
    }
    std::shared_ptr<engine::Ref<T>> window_ = std::make_shared<engine::Ref<T>>();  // shared with pending reads
    engine::TaskCompletionSource<void> open_;   // completed once faded in
    engine::TaskCompletionSource<void> close_;  // completed at the end of the close
};

class UIPopupsSystem : public SingletonDontDestroy<UIPopupsSystem> {
public:
    engine::Ref<engine::SceneObject> PopupsCanvas;            // the default canvas
    engine::Ref<engine::SceneObject> WorldSpaceCanvas;        // IsWorldSpace popups
    engine::Ref<engine::SceneObject> FullscreenCanvasWidth;   // full screen, fixed by width (and Mixed)
    engine::Ref<engine::SceneObject> FullscreenCanvasHeight;  // full screen, fixed by height
    float FadeInDuration = 0.2f;                              // seconds
    float FadeOutDuration = 0.2f;                             // seconds

    // Where templates are read from (assets/ui/Popups unless set).
    static void SetTemplateFolder(std::filesystem::path folder);
    static std::filesystem::path TemplateFolder();

    // Opens the popup whose template is named after T's registered name.
    template <typename T>
    std::shared_ptr<WindowHandle<T>> OpenPopup(std::function<void(T&)> onOpened = {}, std::function<void(T&)> init = {}) {
        return OpenPopup<T>(engine::ComponentTypeName(typeid(T)), std::move(onOpened), std::move(init));
    }
    template <typename T>
    std::shared_ptr<WindowHandle<T>> OpenPopup(const std::string& windowClassName, std::function<void(T&)> onOpened,
                                               std::function<void(T&)> init) {
        auto handle = std::make_shared<WindowHandle<T>>();
        ++windowCount_;
        (void)Open(windowClassName,
                   [init](PopupWindow& p) -> bool {
                       T* typed = dynamic_cast<T*>(&p);
                       if (!typed) return false;
                       if (init) init(*typed);
                       return true;
                   },
                   [handle, onOpened](PopupWindow& p) {
                       T& typed = static_cast<T&>(p);
                       handle->MarkOpen(typed);
                       if (onOpened) onOpened(typed);
                   },
                   [handle](std::exception_ptr e) { handle->MarkFailed(e); });
        return handle;
    }

    // Closes the topmost popup; fails without one.
    engine::Task<void> CloseCurrentPopup();
    // The system's part of closing `popup` (the topmost when null); fails without one.
    engine::Task<void> ClosePopup(PopupWindow* popup = nullptr);
    // Popups opened and not yet closed (an opening in progress counts).
    bool HasOpenWindows() const { return windowCount_ > 0; }
    int WindowCount() const { return windowCount_; }
    // The open popups and their backdrops, the last opened last.
    std::vector<engine::SceneObject*> CurrentPopups() const;
    std::vector<engine::SceneObject*> CurrentPanels() const;

protected:
    void SingletonAwake() override;

private:
    struct Entry {
        engine::Ref<engine::SceneObject> popup;  // null while loading
        engine::Ref<engine::SceneObject> panel;  // its backdrop
        bool open = false;                       // faded in
    };
    // The opening; `check` runs `init` and tells whether the type is right.
    engine::Task<void> Open(std::string name, std::function<bool(PopupWindow&)> check,
                            std::function<void(PopupWindow&)> opened, std::function<void(std::exception_ptr)> failed);
    engine::SceneObject* CanvasFor(const PopupWindow& popup) const;

    int windowCount_ = 0;         // opened, not closed
    std::vector<Entry> entries_;  // bottom to top
};

// Registers PopupWindow with the component registry (safe to call more than once).
void RegisterPopupWindow();

} // namespace Zantic::Zanlib
