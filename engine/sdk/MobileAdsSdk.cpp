/*
 * Plays the ad SDK on a scripted network: an ad logs each load or show, passes it to the network,
 * and turns the answers into the events installed on it. Network callbacks hold the ad weakly and
 * drop their answer once it is gone or destroyed. Events leave through one firing function, which
 * hands them to the network's delivery mode. An interstitial or rewarded ad needs a successful
 * load before each show, since showing uses the load up. The process-wide SDK object owns the
 * network and the serving class setting that its ads refer to, and keeps the ads alive until a
 * reset.
 */
#include "engine/sdk/MobileAdsSdk.h"

#include "engine/async/Assert.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

const char* KindName(MobileAdKind kind) {
    switch (kind) {
    case MobileAdKind::Interstitial: return "Interstitial";
    case MobileAdKind::Rewarded: return "Rewarded";
    case MobileAdKind::Banner: return "Banner";
    }
    return "";
}

// Maps by name rather than by cast, so the two enums need not keep the same order.
SimAdKind ToSim(MobileAdKind kind) {
    switch (kind) {
    case MobileAdKind::Interstitial: return SimAdKind::Interstitial;
    case MobileAdKind::Rewarded: return SimAdKind::Rewarded;
    case MobileAdKind::Banner: return SimAdKind::Banner;
    }
    return SimAdKind::Interstitial;
}

// One ad object of the stand-in.
class SimMobileAd final : public IMobileAd, public std::enable_shared_from_this<SimMobileAd> {
public:
    SimMobileAd(MobileAdKind kind, std::string unit, SimAdNetwork& network, const std::optional<std::string>* servingClass)
        : kind_(kind), unit_(std::move(unit)), network_(network), servingClass_(servingClass) {}

    MobileAdKind Kind() const override { return kind_; }
    const std::string& AdUnitId() const override { return unit_; }
    void SetEvents(MobileAdEvents events) override { events_ = std::move(events); }

    void Load(const MobileAdRequest& request) override {
        ENGINE_ASSERT_MAIN_THREAD();
        nlohmann::ordered_json extras = nlohmann::ordered_json::object();
        // The map iterates by key and ordered JSON keeps insertion order, so the logged extras are
        // sorted by key.
        for (const auto& [k, v] : request.extras) extras[k] = v;
        network_.Log().Add("Load", {KindName(kind_), unit_, extras});
        // The log entry comes first, so a load on a destroyed ad is still recorded, though nothing
        // else happens.
        if (destroyed_) return;
        loaded_ = false;
        // A delayed answer must not keep the ad alive, so the callback holds it weakly and locks
        // it on arrival.
        std::weak_ptr<SimMobileAd> weak = weak_from_this();
        network_.Load(ToSim(kind_), unit_, [weak](bool ok, const std::string& message) {
            auto self = weak.lock();
            if (!self || self->destroyed_) return;
            if (ok) {
                // Set before the event fires: with inline delivery the handler runs inside Fire
                // and may call Show straight away.
                self->loaded_ = true;
                // Read when the answer arrives, not when Load was called, so a class name set
                // during the scripted delay still applies.
                self->className_ = *self->servingClass_;
                self->Fire(self->events_.loaded);
            } else {
                self->Fire(self->events_.failedToLoad, message);
            }
        });
    }

    void Show() override {
        ENGINE_ASSERT_MAIN_THREAD();
        network_.Log().Add("Show", {KindName(kind_), unit_});
        if (destroyed_) return;
        // Banners need no loaded ad here and take no show script. Only the strip changes, so no
        // opening, paid or closed event follows.
        if (kind_ == MobileAdKind::Banner) {
            visible_ = true;
            network_.ShowBannerStrip(true);
            return;
        }
        if (!loaded_) {
            Fire(events_.failedToShow, std::string("Ad not ready"));
            return;
        }
        // Cleared before the network runs the show, because a zero-length show can close inside
        // that call. With inline delivery a closed handler may then load the next ad, and clearing
        // afterwards would wipe that new load.
        loaded_ = false; // an ad shows once
        std::weak_ptr<SimMobileAd> weak = weak_from_this();
        // Wraps a handler for any listener signature: the arguments pass through after the ad, and
        // the call is dropped when the ad is gone or destroyed.
        auto with = [weak](auto fn) {
            return [weak, fn](auto&&... args) {
                if (auto self = weak.lock(); self && !self->destroyed_) fn(*self, args...);
            };
        };
        // The clicked callback stays empty because the ad has no click event; the network tests
        // callbacks before calling them.
        SimShowListener l;
        l.opened = with([](SimMobileAd& s) { s.Fire(s.events_.opening); });
        l.paid = with([](SimMobileAd& s, const SimPaid& paid) {
            // Updated before the paid event fires, so a handler asking for the adapter class sees
            // the paying network. If the payment names none, the class from the load stays.
            if (paid.adapterClassName) s.className_ = paid.adapterClassName;
            s.Fire(s.events_.paid, MobileAdValue{paid.valueMicros, paid.currency, paid.precision});
        });
        l.leftApp = with([](SimMobileAd& s) { s.Fire(s.events_.leavingApplication); });
        l.rewarded = with([](SimMobileAd& s, const std::string& name, double amount) {
            s.Fire(s.events_.userEarnedReward, MobileAdReward{name, amount});
        });
        l.closed = with([](SimMobileAd& s) { s.Fire(s.events_.closed); });
        l.failed = with([](SimMobileAd& s, const std::string& message) { s.Fire(s.events_.failedToShow, message); });
        network_.Show(ToSim(kind_), unit_, std::move(l));
    }

    bool IsLoaded() const override { return loaded_; }
    std::optional<std::string> MediationAdapterClassName() const override { return className_; }

    void Destroy() override {
        network_.Log().Add("Destroy", {KindName(kind_), unit_});
        if (visible_) network_.ShowBannerStrip(false);
        // Silences load answers, show callbacks and events already queued, since these test the
        // flag when they run.
        destroyed_ = true;
        visible_ = false;
        loaded_ = false;
    }

    void Hide() override {
        network_.Log().Add("Hide", {KindName(kind_), unit_});
        // The load survives hiding, and a banner that is not on screen leaves the strip alone.
        if (visible_) network_.ShowBannerStrip(false);
        visible_ = false;
    }

    bool Visible() const { return visible_; }
    // Stray events, raised whatever the object's state (late callbacks do that).
    void RaiseLoaded() { Fire(events_.loaded); }
    void RaiseClosed() { Fire(events_.closed); }
    void RaisePaid(const MobileAdValue& value) { Fire(events_.paid, value); }

    // Hands one event, as installed now, to the adapter by the delivery mode; a destroyed ad
    // raises nothing.
    template <typename Fn, typename... A> void Fire(const Fn& fn, A... args) {
        if (!fn || destroyed_) return;
        // The strong reference keeps the ad alive until a queued event has run. It requires the ad
        // to be owned by a shared pointer, as Make ensures.
        MobileAdRef self = shared_from_this();
        // Handler and arguments are captured by value, so replacing the events later does not
        // change one already queued.
        network_.Deliver([fn, self, args...] {
            // Tested again because the ad may be destroyed between queuing and delivery.
            if (!static_cast<SimMobileAd&>(*self).destroyed_) fn(self, args...);
        });
    }

private:
    MobileAdKind kind_;                               // what the object is
    std::string unit_;                                // its ad-unit id
    SimAdNetwork& network_;                           // the stand-in's network
    const std::optional<std::string>* servingClass_;  // the stand-in's serving class setting
    MobileAdEvents events_;                           // installed events
    bool loaded_ = false;                             // an ad is loaded
    bool visible_ = false;                            // a banner is on screen
    std::atomic<bool> destroyed_{false};              // read by worker deliveries
    std::optional<std::string> className_;            // the serving network's adapter class
};

} // namespace

SimMobileAdsSdk& SimMobileAdsSdk::Shared() {
    static SimMobileAdsSdk sdk;
    return sdk;
}

SimMobileAdsSdk::SimMobileAdsSdk() : network_("MobileAds") { Reset(); }

// Callbacks still pending for an ad that nobody else holds find it gone and do nothing. An ad the
// caller still holds keeps working.
void SimMobileAdsSdk::Reset() {
    network_.Reset();
    statuses_ = {{"SimMobileAdsAdapter", "Ready", "simulated network", 12}};
    servingClass_.reset();
    created_.clear();
}

void SimMobileAdsSdk::Initialize(std::function<void(const std::vector<MobileAdapterStatus>&)> onComplete) {
    ENGINE_ASSERT_MAIN_THREAD();
    network_.Log().Add("Initialize");
    if (!onComplete) return;
    // The answer is a snapshot: statuses set after this call do not alter it, even if delivery
    // comes a frame later.
    auto statuses = statuses_;
    network_.Deliver([onComplete, statuses] { onComplete(statuses); });
}

void SimMobileAdsSdk::SetTestDeviceIds(const std::vector<std::string>& ids) {
    // The outer array makes the whole list one argument: ids a and b are logged as [["a","b"]].
    network_.Log().Add("SetTestDeviceIds", nlohmann::ordered_json::array({nlohmann::ordered_json(ids)}));
}
void SimMobileAdsSdk::SetAppMuted(bool muted) { network_.Log().Add("SetAppMuted", {muted}); }

MobileAdRef SimMobileAdsSdk::Make(MobileAdKind kind, const std::string& adUnitId) {
    // The ad keeps a reference to the network and a pointer to the setting, so both must outlive
    // it.
    auto ad = std::make_shared<SimMobileAd>(kind, adUnitId, network_, &servingClass_);
    created_.push_back(ad);
    return ad;
}

MobileAdRef SimMobileAdsSdk::CreateInterstitial(const std::string& adUnitId) {
    network_.Log().Add("CreateInterstitial", {adUnitId});
    return Make(MobileAdKind::Interstitial, adUnitId);
}

MobileAdRef SimMobileAdsSdk::CreateRewarded(const std::string& adUnitId) {
    network_.Log().Add("CreateRewarded", {adUnitId});
    return Make(MobileAdKind::Rewarded, adUnitId);
}

MobileAdRef SimMobileAdsSdk::CreateBanner(const std::string& adUnitId, const MobileAdSize& size, BannerPosition position) {
    // Size and position go only into the log; the ad object does not receive them. A default size
    // at the bottom logs the unit id, "Standard", 320 and "Bottom".
    network_.Log().Add("CreateBanner", {adUnitId, size.kind == MobileAdSize::Kind::Standard ? "Standard" : "AnchoredAdaptive",
                                        size.width, position == BannerPosition::Bottom ? "Bottom" : "Top"});
    return Make(MobileAdKind::Banner, adUnitId);
}

// These three need a non-null ad made by this class, because the cast is unchecked. They leave the
// loaded flag as it is, and a destroyed ad still raises nothing.
void SimMobileAdsSdk::FireLoaded(const MobileAdRef& ad) { static_cast<SimMobileAd&>(*ad).RaiseLoaded(); }
void SimMobileAdsSdk::FireClosed(const MobileAdRef& ad) { static_cast<SimMobileAd&>(*ad).RaiseClosed(); }
void SimMobileAdsSdk::FirePaid(const MobileAdRef& ad, const MobileAdValue& value) { static_cast<SimMobileAd&>(*ad).RaisePaid(value); }

// Asks the ads' own flags rather than the presenter, so it also works without a window.
bool SimMobileAdsSdk::BannerVisible() const {
    for (const auto& ad : created_)
        if (ad->Kind() == MobileAdKind::Banner && static_cast<const SimMobileAd&>(*ad).Visible()) return true;
    return false;
}

} // namespace engine
