// AdminService.cpp: the tap pattern, the gate and the hold.
#include "framework/admin/AdminService.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "framework/admin/AdminCanvas.h"
#include "framework/base/ContractMarkers.h"
#include "framework/device/AppInfo.h"
#include "framework/state/InfraState.h"
#include "framework/state/RemoteConfig.h"

#include <cmath>

namespace Zantic::Zanlib {

// ---- Input --------------------------------------------------------------------------------

engine::Event<float, float>& AdminInput::OnFingerTap() {
    // Built on the first call, so a subscriber elsewhere does not depend on the order in which
    // static objects are initialised.
    static engine::Event<float, float> e;
    return e;
}
std::function<int()>& AdminInput::FingersDown() {
    // Starts as an empty function that the window fills through the returned reference. Calling an
    // empty std::function throws, so OnFrame tests it first.
    static std::function<int()> f;
    return f;
}
std::function<bool()>& AdminInput::KeyHeld() {
    static std::function<bool()> f;
    return f;
}

// ---- Tap pattern --------------------------------------------------------------------------

void AdminGesture::Tap(float x, float y, double now) {
    if (Completed()) return;
    // The test is strict: a pause of exactly one second continues the pattern. A negative lastTap
    // means there is no earlier tap to measure from.
    if (lastTap >= 0 && now - lastTap > kTapIntervalSec) {
        seqCount = 0;  // too long a pause: start over, without the band
        top = bottom = 0;
    }
    bool fits = false;
    switch (seqCount) {
    case 0: fits = true; break;
    // The second tap may lie on any side of the first, but its own height centres the band: a tap
    // at y 200 gives 140 to 260.
    case 1:
        fits = std::abs(x - lastPx) <= kNearPx && std::abs(y - lastPy) <= kNearPx;
        if (fits) {
            top = y - kNearPx;
            bottom = y + kNearPx;
        }
        break;
    // Taps at x 100, 130, 250 and 370 at one height complete the pattern, since each of the last
    // two moves right by at least 120.
    default: fits = y >= top && y <= bottom && x - lastPx >= 2 * kNearPx; break;
    }
    if (fits) ++seqCount;
    // Recorded for a tap that did not fit as well, so the next pause and distance are measured
    // from the latest tap, not from the last one that fitted.
    lastTap = now;
    lastPx = x;
    lastPy = y;
}

// ---- Service ------------------------------------------------------------------------------

AdminService::AdminService() : waitDurationSec_(AppInfo::IsProduction() ? kHoldSecProduction : kHoldSecOther) {}

AdminService& AdminService::Instance() { return ServiceInstance<AdminService>(); }

void AdminService::OnStart() {
    ZAN_MAIN_THREAD_ONLY;
    ServiceBase::OnStart();
    waitDurationSec_ = AppInfo::IsProduction() ? kHoldSecProduction : kHoldSecOther;
    // Drops the subscription of an earlier start; with two of them each tap would be counted twice
    // and the second copy could advance the step.
    if (tapSubscription_) AdminInput::OnFingerTap().Unsubscribe(tapSubscription_);
    tapSubscription_ = AdminInput::OnFingerTap().Subscribe(
        [this](float x, float y) { gesture_.Tap(x, y, engine::Time::RealtimeSinceStartup()); });
}

bool AdminService::GateOpen() const {
    if (engine::Application::Info().isEditor) return true;
    // A production install opens the console only in a development build.
    if (AppInfo::IsProduction() && !RemoteConfigBase::IsDevelopmentBuild()) return false;
    InfraState* infra = InfraState::Instance;
    if (!infra) return false;
    // The country is optional: with none stored, the gate stays closed.
    const std::optional<std::string> country = infra->CountryCode.Value();
    if (!country || *country != AdminCanvas::kDevelopersCountryCode) return false;
    return gesture_.Completed() || infra->RecordMode.Value();
}

void AdminService::OnFrame() {
    ZAN_MAIN_THREAD_ONLY;
    if (!GateOpen()) return;
    const int fingers = AdminInput::FingersDown() ? AdminInput::FingersDown()() : 0;
    const bool key = AdminInput::KeyHeld() && AdminInput::KeyHeld()();
    if (!(fingers >= kFingers || key)) {
        resetStickyStart_ = -1;
        return;
    }
    // Keeps the gate's pattern condition met for later holds, even if record mode, which may have
    // opened it this time, is switched off.
    gesture_.MarkCompleted();
    const double now = engine::Time::RealtimeSinceStartup();
    if (resetStickyStart_ < 0) resetStickyStart_ = now;
    // The start time is kept after the console opens, so this block runs again on each frame until
    // the hold ends.
    if (now - resetStickyStart_ > waitDurationSec_) {
        if (AdminCanvas* canvas = AdminCanvas::Get()) canvas->SetMainPanelActive(true);
        if (InfraState* infra = InfraState::Instance) infra->ForceDev = true;
    }
}

// The tap subscription and the hold length stay as they are, so the service keeps receiving taps.
void AdminService::ResetForTests() {
    gesture_ = AdminGesture{};
    resetStickyStart_ = -1;
}

} // namespace Zantic::Zanlib
