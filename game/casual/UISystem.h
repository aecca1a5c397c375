// UISystem.h: the template layer's win and lose windows and the demonstration's screens.
//
//   UISystem        a scene singleton with the two windows it shows. ShowAndWait(canvas)
//                   activates the canvas and, when it carries a ZWindow, completes once that
//                   window closed (at once otherwise). ShowWinCanvas fills the win window
//                   (SetDataWinCanvas, nothing in the base) and waits for it; ShowLoseCanvas
//                   waits for the lose window.
//   ClickMeUI       gives the win window the coins the last win pays.
//   tmp_WinCanvas   the reward, continue (coins paid, the next level, closed) and the doubling
//                   of the reward for a rewarded video ("win")
//   tmp_LoseCanvas  restart (a life less, closed) and revive for a rewarded video ("revive")
//   tmp_SkinsCanvas a tile per skin on offer, made from its template at start
//   tmp_GamehudCanvas  coins, lives, the level's stars and the stars' progress bar, kept current
//   ClickMeGameCanvas  the demonstration's board: "click me" wins, "don't click me" loses, the
//                   background advances the stars' progress, a skins button shows the skins
// While a rewarded video is awaited the window takes no second tap on its buttons, so one video
// pays once. Main thread.
#pragma once

#include "framework/base/Singleton.h"
#include "framework/ui/ZWindow.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}

namespace Solvane::Casual {

class UISystem : public Zantic::Zanlib::Singleton<UISystem> {
public:
    engine::Ref<engine::SceneObject> WinCanvas;   // shown by ShowWinCanvas
    engine::Ref<engine::SceneObject> LoseCanvas;  // shown by ShowLoseCanvas

    // Activates the canvas; completes when its window closed, or at once without one.
    engine::Task<void> ShowAndWait(engine::SceneObject& canvas);
    engine::Task<void> ShowWinCanvas();
    engine::Task<void> ShowLoseCanvas();

protected:
    // ---- Virtual operation ----
    // Fills the win window before it shows.
    virtual void SetDataWinCanvas(engine::SceneObject& canvas) { (void)canvas; }
};

class ClickMeUI : public UISystem {
public:
    // The singleton as ClickMeUI; null without one; std::bad_cast when it is another class.
    static ClickMeUI* Get();

protected:
    void SetDataWinCanvas(engine::SceneObject& canvas) override;
};

// ---------------------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------------------

class tmp_WinCanvas : public Zantic::Zanlib::ZWindow {
public:
    engine::Ref<engine::ui::Text> CoinsReward;        // the reward, as a number
    engine::Ref<engine::ui::Button> ContinueButton;   // Continue
    engine::Ref<engine::ui::Button> DoubleButton;     // DoubleCoins
    int coinsReward = 0;                              // the reward continue pays

    void SetData(int coins);
    // Pays the reward, the next level (not awaited), closes.
    void Continue();
    // A rewarded video; when watched the reward doubles.
    engine::Task<void> DoubleCoins();

protected:
    void Awake() override;
    void OnActivated() override;

private:
    bool waiting_ = false;  // a video is awaited
};

class tmp_LoseCanvas : public Zantic::Zanlib::ZWindow {
public:
    engine::Ref<engine::ui::Button> RestartButton;  // Restart
    engine::Ref<engine::ui::Button> ReviveButton;   // Revive

    // A life less, closes.
    void Restart();
    // A rewarded video; when watched, revives and closes.
    engine::Task<void> Revive();

protected:
    void Awake() override;
    void OnActivated() override;

private:
    bool waiting_ = false;  // a video is awaited
};

class tmp_SkinsCanvas : public Zantic::Zanlib::ZWindow {
public:
    engine::Ref<engine::SceneObject> Template;     // a skin tile (SkinItemUI), inactive
    engine::Ref<engine::SceneObject> ItemsRoot;    // where the tiles go
    engine::Ref<engine::ui::Button> CloseButton;   // closes the window

protected:
    void Awake() override;
    void Start() override;
};

class tmp_GamehudCanvas : public Zantic::Zanlib::ZWindow {
public:
    engine::Ref<engine::ui::Text> CoinsCount;          // coins
    engine::Ref<engine::ui::Text> LivesCount;          // lives
    engine::Ref<engine::ui::Text> StarsText;           // stars lit in the level
    engine::Ref<engine::ui::Image> StarsProgressImage; // progress / maximum progress (0 without a maximum)

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void WriteProgress(float progress);
    std::vector<std::function<void()>> unsubscribe_;  // the four change subscriptions
};

class ClickMeGameCanvas : public engine::Component {
public:
    engine::Ref<engine::ui::Button> ClickMeButton;      // wins
    engine::Ref<engine::ui::Button> DontClickMeButton;  // loses
    engine::Ref<engine::ui::Button> BackgroundButton;   // the background: star progress
    engine::Ref<engine::ui::Button> SkinsButton;        // shows the skins
    engine::Ref<engine::SceneObject> SkinsCanvas;       // the skins window

    // The stars' progress advances by 1.
    void BackgroundClick();

protected:
    void Awake() override;
};

// A body's velocity, moving its object each frame (units per second).
class SimpleRigidbody : public engine::Component {
public:
    engine::Vec3 velocity{};

protected:
    void Update() override;
};

// A demonstration cube: at start it moves off at 2 units per second along +x.
class Cube : public engine::Component {
public:
    // Nothing.
    void CameComplete() {}

protected:
    void Start() override;
};

} // namespace Solvane::Casual
