// MobileAdsSdk.h: the mobile-ads SDK, as the mobile-ads adapter uses it, and its stand-in.
//
// The SDK makes one ad object per interstitial, rewarded video or banner view, for an ad-unit
// id. Each object loads, shows and reports its life cycle through its own events, which carry the
// object itself as the sender: the adapter tells by the sender which ad (and which placement) an
// event is about, and ignores events of objects it has replaced. The real SDK may raise events on
// a thread of its own.
//
// SimMobileAdsSdk runs the objects on a SimAdNetwork: loads and shows follow its scripts, keyed
// by kind and ad-unit id; events come by its delivery mode. A destroyed object raises nothing
// more. Every call is recorded in the network's call log.
#pragma once

#include "engine/sdk/MediationSdk.h"
#include "engine/sdk/SimAdNetwork.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class MobileAdKind { Interstitial, Rewarded, Banner };

// A banner's size: the standard one, or the anchored adaptive size for a width in portrait.
struct MobileAdSize {
    enum class Kind { Standard, AnchoredAdaptive } kind = Kind::Standard;
    int width = 320; // points; the adaptive size's full screen width
};

// One ad request, with its extras ("npa" = "1" for non-personalised ads).
struct MobileAdRequest {
    std::map<std::string, std::string> extras;
};

// Revenue the SDK announces for a shown ad.
struct MobileAdValue {
    int64_t valueMicros = 0;       // millionths of the currency unit
    std::string currencyCode;      // e.g. "USD"
    std::string precision;         // the precision type, by name
};

// A reward earned.
struct MobileAdReward {
    std::string type;  // the reward's name
    double amount = 0; // and amount
};

// One mediated adapter's state in the initialisation's answer.
struct MobileAdapterStatus {
    std::string className;   // the adapter class
    std::string state;       // "Ready" or "NotReady"
    std::string description; // the adapter's text
    int latencyMs = 0;       // how long it took
};

class IMobileAd;
using MobileAdRef = std::shared_ptr<IMobileAd>;

// An ad object's events; each gets the object as the sender.
struct MobileAdEvents {
    std::function<void(const MobileAdRef&)> loaded;
    std::function<void(const MobileAdRef&, const std::string& message)> failedToLoad;
    std::function<void(const MobileAdRef&)> opening;
    std::function<void(const MobileAdRef&)> closed;
    std::function<void(const MobileAdRef&, const MobileAdValue&)> paid;
    std::function<void(const MobileAdRef&)> leavingApplication;                 // interstitials, banners
    std::function<void(const MobileAdRef&, const MobileAdReward&)> userEarnedReward; // rewarded
    std::function<void(const MobileAdRef&, const std::string& message)> failedToShow; // rewarded
};

// An ad object.
class IMobileAd {
public:
    virtual ~IMobileAd() = default;
    virtual MobileAdKind Kind() const = 0;
    virtual const std::string& AdUnitId() const = 0;
    // Installs the events (replacing earlier ones).
    virtual void SetEvents(MobileAdEvents events) = 0;
    virtual void Load(const MobileAdRequest& request) = 0;
    virtual void Show() = 0;
    virtual bool IsLoaded() const = 0;
    // The mediation adapter class of the network that served the loaded ad, if the SDK names one.
    virtual std::optional<std::string> MediationAdapterClassName() const = 0;
    // Interstitials and banners: frees the ad; it raises nothing more.
    virtual void Destroy() = 0;
    // Banners: takes the view off the screen (it stays loaded).
    virtual void Hide() = 0;
};

// The SDK's operations the adapter calls.
class IMobileAdsSdk {
public:
    virtual ~IMobileAdsSdk() = default;
    // Starts the SDK; `onComplete` gets each mediated adapter's state.
    virtual void Initialize(std::function<void(const std::vector<MobileAdapterStatus>&)> onComplete) = 0;
    virtual void SetTestDeviceIds(const std::vector<std::string>& ids) = 0;
    virtual void SetAppMuted(bool muted) = 0;
    virtual MobileAdRef CreateInterstitial(const std::string& adUnitId) = 0;
    virtual MobileAdRef CreateRewarded(const std::string& adUnitId) = 0;
    virtual MobileAdRef CreateBanner(const std::string& adUnitId, const MobileAdSize& size, BannerPosition position) = 0;
};

// The stand-in. Main thread for the calls; events come by the network's delivery mode.
class SimMobileAdsSdk final : public IMobileAdsSdk {
public:
    // The process's stand-in.
    static SimMobileAdsSdk& Shared();

    void Initialize(std::function<void(const std::vector<MobileAdapterStatus>&)> onComplete) override;
    void SetTestDeviceIds(const std::vector<std::string>& ids) override;
    void SetAppMuted(bool muted) override;
    MobileAdRef CreateInterstitial(const std::string& adUnitId) override;
    MobileAdRef CreateRewarded(const std::string& adUnitId) override;
    MobileAdRef CreateBanner(const std::string& adUnitId, const MobileAdSize& size, BannerPosition position) override;

    // ---- Test side ----
    // The scripted network (scripts, delivery, call log).
    SimAdNetwork& Network() { return network_; }
    // The adapter states the initialisation answers (default: one ready adapter).
    void SetAdapterStatuses(std::vector<MobileAdapterStatus> statuses) { statuses_ = std::move(statuses); }
    // The class name the next loads report as their serving network (none: the SDK names none).
    void SetServingAdapterClassName(std::optional<std::string> className) { servingClass_ = std::move(className); }
    // Every ad object made so far, oldest first.
    const std::vector<MobileAdRef>& Created() const { return created_; }
    // Raises an event of `ad` as the SDK would (a late or stray callback), by the delivery mode.
    void FireLoaded(const MobileAdRef& ad);
    void FireClosed(const MobileAdRef& ad);
    void FirePaid(const MobileAdRef& ad, const MobileAdValue& value);
    // Whether any banner view is on screen.
    bool BannerVisible() const;
    // Forgets objects, state, scripts and the log.
    void Reset();

private:
    SimMobileAdsSdk();
    MobileAdRef Make(MobileAdKind kind, const std::string& adUnitId);

    SimAdNetwork network_;                      // scripts and the call log
    std::vector<MobileAdapterStatus> statuses_; // the initialisation's answer
    std::optional<std::string> servingClass_;   // class name reported by later loads
    std::vector<MobileAdRef> created_;          // every object, oldest first
};

} // namespace engine
