// ZanlibInfraServiceManager.h: creates the framework services and drives their life cycle.
//
// At its creation it takes the services through their Instance accessors in a fixed order into
// two lists: plain services, and services that handle personal data.
//
//   1 LoggingService  plain          6 FirebaseService             personal (UseFirebase)
//   2 FPSService      plain          7 InteractionTrackingService  plain (touch_flush_interval_ms > 0)
//   3 KochavaService  personal       8 GameCentralService          plain
//     (UseKochava)                   9 AdminService                plain
//   4 SessionService  plain         10 FacebookService             personal
//   5 BranchService   personal      11 ExternalAnalyticsService    personal
//
// It forwards creation, start, every frame, focus, pause and quit: the plain list first, then the
// personal-data list. The personal-data services' creation and start wait for the privacy gate
// (DoOnceWhenAllowedToCollectPII, so creation always comes before start); their later steps run
// only while collection is allowed at that moment. A step that throws is reported as the error
// "zantic_service.<class name in lower case>.<step>.fail" with {err} and the other services
// still run; the report repeats each time the step fails.
//
// The services themselves live in other modules; the catalog hands them over (the bootstrap
// installs the standard one; tests install their own). A SingletonDontDestroy at script order
// -500 (kScriptOrder). Main thread.
#pragma once

#include "framework/base/ServiceBase.h"
#include "framework/base/Singleton.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

// Where the manager finds its services and the privacy gate. An unset accessor means that service
// is not part of this build and is skipped.
struct ServiceCatalog {
    using Accessor = std::function<ServiceBase&()>;
    Accessor loggingService;              // LoggingService::Instance
    Accessor fpsService;                  // FPSService::Instance
    Accessor kochavaService;              // KochavaService::Instance
    Accessor sessionService;              // SessionService::Instance
    Accessor branchService;               // BranchService::Instance
    Accessor firebaseService;             // FirebaseService::Instance
    Accessor interactionTrackingService;  // InteractionTrackingService::Instance
    Accessor gameCentralService;          // GameCentralService::Instance (set by default)
    Accessor adminService;                // AdminService::Instance
    Accessor facebookService;             // FacebookService::Instance
    Accessor externalAnalyticsService;    // ExternalAnalyticsService::Instance
    // The configuration key touch_flush_interval_ms; unset: 0 (no touch trail).
    std::function<int()> touchFlushIntervalMs;
    // The privacy gate; unset: collection never allowed.
    std::function<void(std::function<void()>)> doOnceWhenAllowedToCollectPII;
    std::function<bool()> allowedToCollectPII;
    // Sends a service failure; unset: ZanticAnalytics::Error(event, {err}, urgent).
    std::function<void(const std::string& event, std::exception_ptr error)> reportFailure;
};

// One registered service and the class name its failure events carry.
struct RegisteredService {
    ServiceBase* service = nullptr;   // lives for the run
    std::string className;            // plain class name, e.g. "SessionService"
};

class ZanlibInfraServiceManager : public SingletonDontDestroy<ZanlibInfraServiceManager> {
public:
    static constexpr int kScriptOrder = -500;

    // The catalog every later manager registers from.
    static void SetCatalog(ServiceCatalog catalog);
    static const ServiceCatalog& Catalog();

    // The live manager, or null.
    static ZanlibInfraServiceManager* Get() { return instance.Get(); }

    bool UseFirebase = true;   // register the app-analytics provider
    bool UseKochava = true;    // register the attribution service

    const std::vector<RegisteredService>& Services() const { return services_; }
    const std::vector<RegisteredService>& ServicesWithPII() const { return servicesWithPII_; }

    // Calls `step` on each service of the list in order, reporting and passing over failures.
    static void Run(const std::vector<RegisteredService>& list, const std::function<void(ServiceBase&)>& step,
                    const std::string& stepName);
    // "zantic_service.<lower-case class>.<step>.fail".
    static std::string FailureEventName(const std::string& className, const std::string& stepName);

protected:
    void SingletonAwake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnApplicationQuit() override;

private:
    bool AllowedToCollectPII() const;
    void WhenAllowed(std::function<void()> action) const;

    std::vector<RegisteredService> services_;        // plain list
    std::vector<RegisteredService> servicesWithPII_; // personal-data list
};

} // namespace Zantic::Zanlib
