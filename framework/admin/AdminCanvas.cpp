// AdminCanvas.cpp: the console tree, opening and closing, modals, the badge, the frame-rate
// text and the GUI pass.
#include "framework/admin/AdminCanvas.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "framework/admin/AdminUIStyle.h"
#include "framework/admin/SegmentKinds.h"
#include "framework/admin/UISegmentExtensions.h"
#include "framework/ads/IAdsFacade.h"
#include "framework/analytics/LoggingService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/device/AppInfo.h"
#include "framework/state/InfraState.h"
#include "framework/state/PrefsSaver.h"
#include "framework/state/RemoteConfig.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Zantic::Zanlib {

// One set of hooks shared by the whole process. The callers in this file test each hook before
// calling it, so a platform may leave any of them unset.
AdminCanvas::Hooks& AdminCanvas::PlatformHooks() {
    static Hooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------------------------
// Creation and start
// ---------------------------------------------------------------------------------------------

void AdminCanvas::SingletonAwake() {
    ZAN_MAIN_THREAD_ONLY;
    InfraState* infra = InfraState::Instance;
    // Only a starting value: UpdateMiniPanel overwrites it with the badge's visibility when Start
    // runs.
    fpsTextEnabled_ = (infra && infra->ForceDev.Value()) || RemoteConfigBase::IsDevelopmentBuild();
    BuildTree();
}

// Builds a bar above a body that holds two panes, main and modal. Their active predicates are
// opposites over modalsStack_, so one of the two is active at any time and no code has to switch
// them. The lambdas capture this, so the tree must not be used after the canvas is gone.
void AdminCanvas::BuildTree() {
    auto modalOpen = [this] { return !modalsStack_.empty(); };

    SegmentOptions bar;
    bar.units = 1;
    bar.innerAxis = Axis::Horizontal;
    bar.framePadding = AdminUIStyle::ZeroPadding;
    bar.children = {ButtonSegment::Make("<", [this] { HideModal(); }, modalOpen),
                    ButtonSegment::Make("X", [this] { SetMainPanelActive(false); })};

    SegmentOptions infraRow;
    infraRow.units = 1;
    infraRow.innerAxis = Axis::Horizontal;
    infraRow.children = {ButtonSegment::Make("Del Data", [this] { DeleteDataAndQuit(false); }),
                         ButtonSegment::Make("Del Data + Config", [this] { DeleteDataAndQuit(true); }),
                         ButtonSegment::Make("Toggle FPS", [this] { ToggleFPS(); })};

    SegmentOptions infra;
    infra.units = 4;
    infra.id = "infra";
    infra.framePadding = AdminUIStyle::ZeroPadding;
    infra.children = {UISegment::Make(infraRow)};

    SegmentOptions main;
    main.units = 1;
    main.framePadding = AdminUIStyle::ZeroPadding;
    main.activePredicate = [this] { return modalsStack_.empty(); };
    // The applicative group has no controls yet; AppendScannedAdminMembers fills it when the
    // console first opens.
    main.children = {UISegment::Make(infra), GroupSegment::Make("Applicative", std::string("applicative"), 1)};

    // The modal pane starts without children; ShowModal and HideModal swap its content.
    SegmentOptions modal;
    modal.units = 1;
    modal.id = "modal";
    modal.framePadding = AdminUIStyle::ZeroPadding;
    modal.activePredicate = modalOpen;

    SegmentOptions body;
    body.units = 19;
    body.framePadding = AdminUIStyle::ZeroPadding;
    body.children = {UISegment::Make(main), UISegment::Make(modal)};

    SegmentOptions root;
    root.itemPadding = float(AdminUIStyle::DefaultItemPadding);
    root.framePadding = AdminUIStyle::Padding(AdminUIStyle::DefaultFramePadding);
    // Empty until OnGUI learns the real screen size and assigns it.
    root.outerRect = Rect{0, 0, 0, 0};
    root.isRoot = true;
    root.children = {UISegment::Make(bar), UISegment::Make(body)};
    rootSeg_ = UISegment::Make(root);
}

void AdminCanvas::Start() {
    ZAN_MAIN_THREAD_ONLY;
    // An instance that is not the singleton subscribes to nothing, so it cannot react to changes a
    // second time.
    if (!IsInstance()) return;
    if (InfraState* infra = InfraState::Instance) {
        for (BoolStateProperty* p : {&infra->ForceDev, &infra->AdminHide, &infra->RecordMode}) {
            engine::EventId id = p->OnChangeNoParams.Subscribe([this] { UpdateMiniPanel(false); });
            // Each subscription stores its own undo for OnDestroy. p and id are captured by value
            // because both end with this loop pass.
            unsubscribe_.push_back([p, id] { p->OnChangeNoParams.Unsubscribe(id); });
        }
        StringStateProperty* country = &infra->CountryCode;
        engine::EventId id = country->OnChangeNoParams.Subscribe([this] { UpdateMiniPanel(false); });
        unsubscribe_.push_back([country, id] { country->OnChangeNoParams.Unsubscribe(id); });
    }
    LoggingService& logs = LoggingService::Instance();
    // The one subscription that passes true: only a new error record plays the punch and sets
    // hasErrors_, while setting changes just refresh the badge.
    engine::EventId errId = logs.OnNewErrorLogRecords.Subscribe([this] { UpdateMiniPanel(true); });
    unsubscribe_.push_back([&logs, errId] { logs.OnNewErrorLogRecords.Unsubscribe(errId); });
    UpdateMiniPanel(false);
    SetMainPanelActive(false);
}

void AdminCanvas::OnDestroy() {
    // The subscribed callbacks hold this, so they must be removed before the object goes away.
    for (auto& undo : unsubscribe_) undo();
    unsubscribe_.clear();
    if (miniPanelPunch_.IsActive()) miniPanelPunch_.Kill(false);  // it writes into this object
}

void AdminCanvas::Update() {
    if (fpsTextEnabled_) FeedFrameTime(engine::Time::UnscaledTime());
}

// ---------------------------------------------------------------------------------------------
// Opening, closing and modals
// ---------------------------------------------------------------------------------------------

void AdminCanvas::SetMainPanelActive(bool active) {
    ZAN_MAIN_THREAD_ONLY;
    // A repeated call must stop here. Opening twice would save the forced portrait as the original
    // orientation and record the banner as hidden, and closing would then restore the wrong state.
    if (mainPanelActive_ == active) return;
    mainPanelActive_ = active;
    Hooks& h = PlatformHooks();
    if (active) {
        rootSeg_->Invalidate();
        // Read before portrait is forced, because closing the console restores this value.
        if (h.getOrientation) originalOrientation_ = h.getOrientation();
        if (h.setOrientation) h.setOrientation(ScreenOrientation::Portrait);
        IAdsFacade& ads = AdsFacade::Current();
        // Asked before HideBanner, so that closing brings the banner back only if it was showing.
        bannerVisible_ = ads.IsBannerShowing();
        ads.HideBanner();  // hidden, not destroyed
        // The scan runs once, at the first opening, so that repeated openings do not add the same
        // controls again. Sources must be registered through ScanAdminMembers before then to
        // appear.
        if (!displayedBefore_) {
            AppendScannedAdminMembers();
            displayedBefore_ = true;
        }
        ZanticAnalytics::Info("admin.show");
    } else {
        while (!modalsStack_.empty()) HideModal();
        if (h.setOrientation) h.setOrientation(originalOrientation_);
        if (bannerVisible_) AdsFacade::Current().ShowBanner("admin");
    }
}

// The pane shows only the newest modal, while older ones wait on the stack. Showing A and then B
// leaves B in the pane; one HideModal brings A back, and a second empties the stack, which makes
// the main pane active again.
void AdminCanvas::ShowModal(SegmentPtr modalSeg) {
    ZAN_MAIN_THREAD_ONLY;
    SegmentPtr modal = ModalSeg();
    modal->ClearChildren();
    modal->AppendChild(modalSeg);
    // The move leaves modalSeg null, so it has to come after AppendChild.
    modalsStack_.push_back(std::move(modalSeg));
}

void AdminCanvas::HideModal() {
    ZAN_MAIN_THREAD_ONLY;
    if (modalsStack_.empty()) return;
    modalsStack_.pop_back();
    SegmentPtr modal = ModalSeg();
    modal->ClearChildren();
    if (!modalsStack_.empty()) modal->AppendChild(modalsStack_.back());
}

// ---------------------------------------------------------------------------------------------
// Exposed members
// ---------------------------------------------------------------------------------------------

void AdminCanvas::ScanAdminMembers(AdminMemberSource source) {
    // Only records the source; its controls are built at the first opening.
    instancesToScanForAdminMembers_.push_back(std::move(source));
}

void AdminCanvas::AppendScannedAdminMembers() {
    if (SegmentPtr applicative = ApplicativeSeg()) (void)AppendAdminMembers(*applicative, instancesToScanForAdminMembers_);
    // A failed scan has reported itself; the controls built before it stay.
}

// ---------------------------------------------------------------------------------------------
// Badge and frame rate
// ---------------------------------------------------------------------------------------------

void AdminCanvas::UpdateMiniPanel(bool fromError) {
    ZAN_MAIN_THREAD_ONLY;
    if (fromError) {
        // Nothing in this method clears the flag, so one error goes on counting in later
        // refreshes.
        hasErrors_ = true;
        // The old punch has to end first, since both would write miniPanelScale_. Setting the
        // scale to 1 afterwards lets the new one start from rest.
        if (miniPanelPunch_.IsActive()) miniPanelPunch_.Kill(true);
        miniPanelScale_ = 1;
        miniPanelPunch_ = engine::Tweens::Punch([this] { return engine::Vec3(miniPanelScale_, miniPanelScale_, miniPanelScale_); },
                                                [this](engine::Vec3 v) { miniPanelScale_ = v.x; }, engine::Vec3(1, 1, 1), 1,
                                                10, 1);
    }
    InfraState* infra = InfraState::Instance;
    // The rules apply in order, and the last one wins. ForceDev shows the badge; otherwise an
    // earlier error shows it, but only for the developers' country in a non-production build
    // outside the editor. RecordMode or AdminHide then hides it whatever came before.
    bool visible = infra && infra->ForceDev.Value();
    const std::optional<std::string> country = infra ? infra->CountryCode.Value() : std::nullopt;
    if (country && *country == kDevelopersCountryCode && !AppInfo::IsProduction() && !engine::Application::Info().isEditor)
        visible = visible || hasErrors_;
    if (infra && (infra->RecordMode.Value() || infra->AdminHide.Value())) visible = false;
    miniPanelVisible_ = visible;
    fpsTextEnabled_ = visible;
    const int32_t n = LoggingService::Instance().ErrorCount();
    // Three errors give "3 !" in red, none gives "..." in black.
    miniPanelText_ = n > 0 ? std::to_string(n) + " !" : "...";
    miniPanelColor_ = n > 0 ? engine::Color::Red() : engine::Color::Black();
}

// Turns frame times into a displayed rate: each call stores one sample, and the text shows the
// median of the stored samples, so a single slow frame hardly moves it.
void AdminCanvas::FeedFrameTime(double now) {
    const double delta = now - prevUnscaledTime_;
    // A negative previous time means that no frame has been seen yet.
    const bool first = prevUnscaledTime_ < 0;
    prevUnscaledTime_ = now;
    // Two frames on one timestamp (or the very first frame) give no rate, not an infinite one.
    if (first || !(delta > 0)) return;
    // The array is a ring in which the newest sample replaces the oldest. A delta of 0.02 seconds
    // stores 50.
    fps_[size_t(fpsIdx_)] = float(1.0 / delta);
    fpsIdx_ = (fpsIdx_ + 1) % nFrames;
    // A copy is sorted, because sorting fps_ itself would lose which sample is the oldest.
    std::array<float, nFrames> sorted = fps_;
    std::sort(sorted.begin(), sorted.end());
    // The mean of the two middle samples, which needs an even nFrames. Middle values 58 and 61
    // give 59.5, shown as 59 because the cast below cuts the fraction.
    const double median = (double(sorted[nFrames / 2 - 1]) + double(sorted[nFrames / 2])) / 2;
    fpsText_ = std::to_string(int64_t(std::clamp(median, 0.0, double(INT_MAX))));
}

void AdminCanvas::ToggleFPS() {
    // Switches the overlay drawn by DrawCanvasParts and, where the platform has its own display,
    // that one too.
    fpsMonitor_ = !fpsMonitor_;
    if (auto& toggle = PlatformHooks().toggleFpsDisplay) toggle();
}

std::shared_ptr<LogsDisplay> AdminCanvas::AddLogsDisplay() {
    auto d = std::make_shared<LogsDisplay>();
    // Ownership is shared: the canvas keeps the display alive after the caller lets go of it, and
    // its visible flag decides whether it is drawn.
    logsDisplays_.push_back(d);
    return d;
}

// ---------------------------------------------------------------------------------------------
// Data wipe
// ---------------------------------------------------------------------------------------------

void AdminCanvas::DeleteDataAndQuit(bool delConfig) {
    // Deletes the data folder's files (and the cached and sticky settings with delConfig) and
    // every pref, and stops later saves of the run, so nothing held in memory writes them back.
    WipeAllData(delConfig);
    SetIsDeletingStateAndQuitting(true);
    if (auto& quit = PlatformHooks().quit) quit("admin");
    else engine::Application::Quit();
}

// ---------------------------------------------------------------------------------------------
// GUI pass
// ---------------------------------------------------------------------------------------------

void AdminCanvas::OnGUI(engine::IImmediateGui& gui) {
    ZAN_MAIN_THREAD_ONLY;
    try {
        if (mainPanelActive_) {
            const Rect screen{0, 0, gui.ScreenWidth(), gui.ScreenHeight()};
            // The rectangle is handed to the tree only when the screen size differs from the last
            // pass, for example after a rotation.
            if (!(screen == screenRect_)) {
                rootSeg_->OuterRect = screen;
                screenRect_ = screen;
            }
            engine::GuiStyle panel;
            panel.background = engine::Color(0.98f, 0.98f, 0.98f, 0.9f);  // the main panel; the game shows faintly
            // Drawing order is layering: background first, then the controls, then the log
            // displays on top.
            gui.Box(screen, panel);
            rootSeg_->GuiPass(&gui);
            for (const auto& d : logsDisplays_)
                if (d->visible) gui.TextArea(d->rect, d->text, AdminUIStyle::TextAreaStyle());
        }
        // Comes last so that the frame-rate monitor lies over the open console.
        DrawCanvasParts(gui);
    } catch (const std::exception& e) {
        // A control's callback failed: report it and carry on with the next pass.
        ZanticAnalytics::Exception("admin.gui", e);
    }
}

void AdminCanvas::DrawCanvasParts(engine::IImmediateGui& gui) {
    const float w = gui.ScreenWidth();
    if (fpsMonitor_) {  // the frame-rate monitor overlay, also over the open console
        engine::GuiStyle box;
        box.background = engine::Color(0, 0, 0, 0.6f);
        box.textColor = engine::Color(0.4f, 1, 0.4f);
        box.alignment = engine::GuiTextAlign::MiddleCenter;
        gui.Label({w - 150, 60, 140, 30}, "FPS " + fpsText_, box);
    }
    if (mainPanelActive_) return;  // the open console covers the badge and the text
    if (miniPanelVisible_) {
        // The punch swings the scale around 1; the floor of 0.1 keeps the badge's size positive.
        const float s = std::max(0.1f, miniPanelScale_);
        const float bw = 60 * s, bh = 30 * s;
        engine::GuiStyle badge;
        badge.background = engine::Color(1, 1, 1, 0.85f);
        badge.textColor = miniPanelColor_;
        badge.alignment = engine::GuiTextAlign::MiddleCenter;
        badge.bold = true;
        // The badge grows around a fixed centre, 40 left of the right edge and 25 down. At scale 1
        // it is 60x30 with its corner at (w - 70, 10); at scale 1.5 it is 90x45 at (w - 85, 2.5).
        gui.Label({w - 10 - 30 - bw / 2, 10 + 15 - bh / 2, bw, bh}, miniPanelText_, badge);
    }
    if (fpsTextEnabled_) {
        engine::GuiStyle text;
        text.textColor = engine::Color(0.4f, 1, 0.4f);
        text.alignment = engine::GuiTextAlign::MiddleLeft;
        gui.Label({10, 10, 80, 24}, fpsText_, text);
    }
}

} // namespace Zantic::Zanlib
