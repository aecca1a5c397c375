// GameHud.h: the heads-up display over a level: the level label, the menu, restart and skip
// buttons, the rate-us and music buttons, the sandbox buttons and the precision hint.
//
// Each activation decides again which buttons show (the visibility step): the level label with
// "{set} - {level}" (disabled in the game-over and intro scenes, the sandbox and custom levels),
// the sandbox buttons by the sandbox mode, edit-level and sandbox by `playground`, the rate-us
// button by its test (the first reason that holds: "game_over", "ads_show_interstitial_false",
// "bad_app_store", "ads_disabled_no_connectivity"), the music button by `music_gamehud_btn`, and
// the skip button by the controller. In the game-over scene the rate-us button swings and is
// reported visible on every activation. In record mode the HUD hides itself unless a triple tap
// just showed it. Subscriptions end with the HUD. Main thread.
#pragma once

#include "game/screens/PanelInterfaces.h"

#include "framework/base/Singleton.h"

#include "engine/async/Task.h"
#include "engine/core/Object.h"

#include <nlohmann/json.hpp>

#include <string>

namespace engine::ui {
class Button;
class RectTransform;
class Text;
}

namespace Solvane {

class SimpleEffects;

class GameHud : public Zantic::Zanlib::Singleton<GameHud>, public IHudScreen {
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<engine::ui::Text> Level;       // "{set} - {level}"
    engine::Ref<engine::ui::Text> DebugText;   // debug messages
    ObjectRef Dirty;                           // shown while the light is dirty (editor only)
    ObjectRef RateUsBtn, PGAddItemBtn, PGTrashBtn, PGColorBtn, PGShareBtn, EditLevelBtn, SandboxBtn, SkipLvlBtn,
        MusicBtn, ExitSandboxBtn;              // the buttons' objects
    ObjectRef MenuBtn;                         // the menu entry (level sets)
    ObjectRef RestartBtn;                      // restarts the level
    ObjectRef SkipEffect;                      // glow behind the skip button ("glow")
    ObjectRef SkipGradEffect;                  // the skip button's gradient ("grad")
    engine::Ref<engine::ui::RectTransform> BottomArea;  // bottom strip of buttons
    engine::Ref<engine::ui::Text> PrecisionText;        // the precision hint
    float PrecisionAnimDur = 0.2f;             // seconds of the hint's grow and shrink
    engine::Ref<SimpleEffects> rateUsSE;       // the rate-us button's swing, from its children
    bool rate_us_visible_sent = false;         // the rate-us button was reported visible
    bool allowShowOnTap = false;               // a triple tap showed the HUD in record mode
    bool precisionShowing = false;             // the hint shows
    static inline std::string rateUsShowReason = "not_shown";  // the last passing reason
    // Whether the touch plane's precision touch is active (the input's plane sets this).
    static inline bool PrecisionTouchActive = false;

    // ---- IHudScreen ----
    void Refresh() override { VisibilityStep(); }
    void ShowSkipLevel(bool active, bool animate) override;
    engine::SceneObject* ExitSandboxButton() const override { return ExitSandboxBtn.Get(); }

    void PGElementsUpdated();
    void SetDebugText(const std::string& text);
    // The rate-us test: the reason it passes for, or empty.
    static std::string RateUsReason();
    // The rating data: level_num, game_over, rate_us_show_reason.
    static nlohmann::ordered_json GetRatingMetaData();

    // ---- Button handlers ----
    void RateUs();
    void SkipLevelClick();
    void MenuClick();
    void RestartClick();
    engine::Task<void> EditLevelClick();
    engine::Task<void> SandboxBtnClick();
    void ExitSandboxBackToLevelClick();
    // The sandbox's buttons: the item chooser, trashing the selected piece, its colour by the ring.
    void AddPGItem();
    void PGTrashClick();
    engine::Task<void> ColorPickerClick();
    // The sandbox's share button: the board shared as a link.
    void ShareClick();
    // The record-mode triple tap (the UI's tap notice with its count).
    void OnTap(int tapCount);

protected:
    void SingletonAwake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void VisibilityStep();
    void Bind(const ObjectRef& button, void (GameHud::*handler)());
    void SetPrecision(bool show);

    uint64_t tapSub_ = 0;          // the event system's tap notice
    bool started_ = false;         // the layout step ran
};

} // namespace Solvane
