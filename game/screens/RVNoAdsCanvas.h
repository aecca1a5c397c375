// RVNoAdsCanvas.h: the offer of a while without ads for a rewarded video, shown on the way to the
// next level. "Watch" closes it with true (the next-level flow then plays the "rv_no_ads" video
// and, once earned, suspends interstitials and banners for rv_disable_ads_minutes), "No thanks"
// with false. The window's completion is what UIManager::ShowRVNoAdsCanvas yields. Main thread.
#pragma once

#include "framework/ui/ZWindow.h"

#include "engine/core/Object.h"

namespace engine::ui {
class Button;
}

namespace Solvane {

class RVNoAdsCanvas : public Zantic::Zanlib::ZWindow {
public:
    engine::Ref<engine::ui::Button> WatchButton;     // DoWatch
    engine::Ref<engine::ui::Button> NoThanksButton;  // NoThanks

    void DoWatch() { Close(true); }
    void NoThanks() { Close(false); }

protected:
    void Awake() override;
};

} // namespace Solvane
