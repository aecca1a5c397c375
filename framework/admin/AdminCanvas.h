// AdminCanvas.h: the developers' console: one per run (kept across scene loads), owning the
// console's segment tree, its stack of modal panels, the full-screen main panel (open or
// closed), the badge that counts error log lines, and the frame-rate text.
//
// The tree (units in parentheses):
//   root: vertical, gap 10, margin 10, the whole screen
//     bar (1): "<" (while a modal is open: HideModal), "X" (closes; fills the bar alone)
//     body (19)
//       main (1, while no modal is open)
//         "infra" (4): row "Del Data", "Del Data + Config", "Toggle FPS"; then the framework's
//                      panel buttons (Show Config, Show State, the log buttons)
//         "applicative" group (1): the exposed members, built at the first opening
//       "modal" (1, while a modal is open): the top modal panel
//
// Drawing: OnGUI runs once per GUI pass with the window's GUI. Nothing of the tree runs while
// the console is closed, so segments keep the activity of their last pass and rebuild at the
// next opening where it changed. The badge and the frame-rate text are drawn while shown and
// the console is closed; the frame-rate monitor overlay whenever it exists.
// An exception escaping a control's callback is reported ("ex.admin.gui") and the pass ends:
// the console and the game go on.
//
// The banner goes through the ad facade (AdsFacade::Current). What the platform does for the
// console (orientation, quitting, the scene's frame-rate display) goes through Hooks; the
// program installs them, and unset hooks do nothing (a desktop window has no orientation to
// switch). Main thread only.
#pragma once

#include "engine/math/Color.h"
#include "engine/tween/Tween.h"
#include "framework/admin/AdminMembers.h"
#include "framework/admin/UISegment.h"
#include "framework/base/Singleton.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// A text panel placed over a modal's rectangle (a copy of the logs-display template).
struct LogsDisplay {
    std::string text;        // the lines shown, joined by "\r\n"
    bool visible = false;    // shown over the main panel
    Rect rect;               // where, in GUI pixels
};

class AdminCanvas : public SingletonDontDestroy<AdminCanvas> {
public:
    // What the console asks of the platform and of the services above it.
    struct Hooks {
        std::function<ScreenOrientation()> getOrientation;     // the screen's orientation
        std::function<void(ScreenOrientation)> setOrientation; // switch it
        std::function<void(const std::string&)> quit;          // the orderly quit, with its source
        std::function<void()> toggleFpsDisplay;                // the scene's frame-rate display, when one exists
    };
    static Hooks& PlatformHooks();

    // The developers' country code: the badge shows errors there (outside production), and the
    // opening gesture works only there.
    static constexpr const char* kDevelopersCountryCode = "IL";
    // Size of the frame-rate ring.
    static constexpr int nFrames = 10;

    // The live console, or null.
    static AdminCanvas* Get() { return instance.Get(); }

    // ---- Segments (looked up by id at each access) ----
    SegmentPtr ApplicativeSeg() const { return rootSeg_->GetSegmentById("applicative"); }
    SegmentPtr InfraSeg() const { return rootSeg_->GetSegmentById("infra"); }
    SegmentPtr ModalSeg() const { return rootSeg_->GetSegmentById("modal"); }
    const SegmentPtr& Root() const { return rootSeg_; }

    // ---- Opening, closing, modals ----
    bool IsMainPanelActive() const { return mainPanelActive_; }
    // Opens (invalidates the tree, portrait, hides a banner, builds the members at the first
    // opening, "admin.show") or closes (pops every modal, restores the orientation, shows the
    // banner again if one was up); nothing when already so.
    void SetMainPanelActive(bool active);
    // Covers the current view with `modalSeg` (the one shown so far stays on the stack).
    void ShowModal(SegmentPtr modalSeg);
    // Pops the top modal and shows the one below (rebuilt at its next pass); nothing when none.
    void HideModal();
    const std::vector<SegmentPtr>& ModalsStack() const { return modalsStack_; }

    // ---- Exposed members ----
    // Registers an object whose members become controls at the first opening.
    void ScanAdminMembers(AdminMemberSource source);
    void ScanAdminMembers(IAdminExposed& object) { ScanAdminMembers(AdminMemberSource::Of(object)); }
    // Builds the controls of every registered object (the first opening does it).
    void AppendScannedAdminMembers();
    void OnFirstDisplay() { AppendScannedAdminMembers(); }

    // ---- Badge and frame rate ----
    // Refreshes the badge; with fromError it remembers the error for the run and punches.
    void UpdateMiniPanel(bool fromError = false);
    bool MiniPanelVisible() const { return miniPanelVisible_; }
    const std::string& MiniPanelText() const { return miniPanelText_; }
    engine::Color MiniPanelTextColor() const { return miniPanelColor_; }
    float MiniPanelScale() const { return miniPanelScale_; }
    bool FPSTextEnabled() const { return fpsTextEnabled_; }
    // The median of the last ten frame rates, truncated, in decimal.
    const std::string& FPSText() const { return fpsText_; }
    // Feeds one frame's unscaled time (the per-frame step does it while the text is shown).
    void FeedFrameTime(double unscaledNow);
    // Creates or destroys the frame-rate monitor overlay, then toggles the scene's display.
    void ToggleFPS();
    bool FpsMonitorShown() const { return fpsMonitor_; }

    // ---- Log text panels ----
    // A new hidden text panel drawn over the main panel while visible.
    std::shared_ptr<LogsDisplay> AddLogsDisplay();

    // ---- Data wipe ----
    static bool IsDeletingStateAndQuitting() { return isDeletingStateAndQuitting_; }
    static void SetIsDeletingStateAndQuitting(bool v) { isDeletingStateAndQuitting_ = v; }

    // ---- GUI ----
    // One GUI pass: the open console's tree and text panels, then the monitor, badge and text.
    void OnGUI(engine::IImmediateGui& gui);

protected:
    void SingletonAwake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void BuildTree();
    void DeleteDataAndQuit(bool delConfig);
    void DrawCanvasParts(engine::IImmediateGui& gui);

    SegmentPtr rootSeg_;                                  // root of the console tree
    Rect screenRect_{-1, -1, -1, -1};                     // the screen rectangle last given to the root
    std::vector<AdminMemberSource> instancesToScanForAdminMembers_;  // registered objects, in order
    std::vector<SegmentPtr> modalsStack_;                 // open modals; the last is on top
    bool displayedBefore_ = false;                        // opened before in this run
    ScreenOrientation originalOrientation_ = ScreenOrientation::Portrait;  // before opening
    bool fpsMonitor_ = false;                             // the frame-rate monitor overlay exists
    bool mainPanelActive_ = false;                        // the console is open
    static inline bool isDeletingStateAndQuitting_ = false;  // the stored data was deleted; quitting

    bool miniPanelVisible_ = false;                       // the badge is shown
    std::string miniPanelText_ = "...";                   // the badge's text
    engine::Color miniPanelColor_ = engine::Color::Black();  // its colour
    float miniPanelScale_ = 1;                            // its scale (the punch animates it)
    engine::Tween miniPanelPunch_;                        // the running punch, if any
    bool fpsTextEnabled_ = false;                         // the frame-rate text is shown
    std::string fpsText_ = "0";                           // its text

    std::array<float, nFrames> fps_{};                    // the last frame rates (0 until filled)
    int fpsIdx_ = 0;                                      // next slot of the ring
    double prevUnscaledTime_ = -1;                        // the previous frame's unscaled time; -1 before
    bool hasErrors_ = false;                              // an error line arrived in this run
    bool bannerVisible_ = false;                          // a banner was up when the console opened

    std::vector<std::shared_ptr<LogsDisplay>> logsDisplays_;  // text panels over the main panel
    std::vector<std::function<void()>> unsubscribe_;      // undoes the start step's subscriptions
};

} // namespace Zantic::Zanlib
