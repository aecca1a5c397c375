/*
 * Takes services from one process-wide catalog, sorts them into two lists and passes the engine's
 * callbacks on to them. Registration happens once, in SingletonAwake, and the later callbacks walk
 * the same lists. Each pass goes through Run, which turns an exception into a report and moves on
 * to the next service. The personal-data list is reached in two ways: creation and start are
 * handed to the gate as actions to run later, while frame, focus, pause and quit ask the gate
 * afresh each time.
 */
#include "framework/boot/ZanlibInfraServiceManager.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/boot/GameCentralService.h"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Zantic::Zanlib {

namespace {

ServiceCatalog DefaultCatalog() {
    ServiceCatalog c;
    c.gameCentralService = [] () -> ServiceBase& { return GameCentralService::Instance(); };
    return c;
}

// Built on first use with the default catalog. SetCatalog assigns into this same object, so a
// reference from Catalog() stays valid and shows the new content.
ServiceCatalog& CurrentCatalog() {
    static ServiceCatalog catalog = DefaultCatalog();
    return catalog;
}

// {type, message} of a failure, the shape every framework error report uses.
nlohmann::ordered_json ErrorJson(const std::exception_ptr& error) {
    nlohmann::ordered_json err = nlohmann::ordered_json::object();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        int status = 0;
        // The demangler returns memory from malloc, hence std::free as the deleter. If it fails,
        // the raw type name is reported instead.
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
        err["type"] = status == 0 && name ? std::string(name.get()) : std::string(typeid(e).name());
        err["message"] = e.what();
    } catch (...) {
        // Something other than a std::exception was thrown, so there is no type name or message to
        // read.
        err["type"] = "unknown";
        err["message"] = "unknown";
    }
    return err;
}

void Report(const std::string& event, std::exception_ptr error) {
    const ServiceCatalog& c = CurrentCatalog();
    // A hook in the catalog replaces the analytics report, so a failure goes out through one route
    // and not both.
    if (c.reportFailure) {
        c.reportFailure(event, error);
        return;
    }
    ZanticAnalytics::Error(event, {{"err", ErrorJson(error)}}, true);
}

} // namespace

void ZanlibInfraServiceManager::SetCatalog(ServiceCatalog catalog) {
    ZAN_MAIN_THREAD_ONLY;
    // This is the one accessor with a default. A catalog that leaves it unset still gets the game
    // central service, and the other accessors stay unset.
    if (!catalog.gameCentralService) catalog.gameCentralService = DefaultCatalog().gameCentralService;
    CurrentCatalog() = std::move(catalog);
}

const ServiceCatalog& ZanlibInfraServiceManager::Catalog() { return CurrentCatalog(); }

std::string ZanlibInfraServiceManager::FailureEventName(const std::string& className, const std::string& stepName) {
    std::string lower = className;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    // Only the class name is lowered: "SessionService" with "Start" gives
    // "zantic_service.sessionservice.Start.fail".
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return "zantic_service." + lower + "." + stepName + ".fail";
}

void ZanlibInfraServiceManager::Run(const std::vector<RegisteredService>& list,
                                    const std::function<void(ServiceBase&)>& step, const std::string& stepName) {
    for (const RegisteredService& entry : list) {
        try {
            step(*entry.service);
        } catch (...) {
            try {
                // current_exception must be taken inside this handler, while the step's exception
                // is still the one being handled.
                Report(FailureEventName(entry.className, stepName), std::current_exception());
            } catch (...) {
                // A failing report must not stop the other services.
            }
        }
    }
}

bool ZanlibInfraServiceManager::AllowedToCollectPII() const {
    const ServiceCatalog& c = CurrentCatalog();
    return c.allowedToCollectPII && c.allowedToCollectPII();
}

void ZanlibInfraServiceManager::WhenAllowed(std::function<void()> action) const {
    const ServiceCatalog& c = CurrentCatalog();
    // Without a gate in the catalog the action is dropped, so personal-data services are
    // registered but never created or started.
    if (c.doOnceWhenAllowedToCollectPII) c.doOnceWhenAllowedToCollectPII(std::move(action));
}

// ---------------------------------------------------------------------------------------------
// Registration and steps
// ---------------------------------------------------------------------------------------------

void ZanlibInfraServiceManager::SingletonAwake() {
    ZAN_MAIN_THREAD_ONLY;
    const ServiceCatalog& c = CurrentCatalog();
    // Calling the accessor here fetches the service. The list keeps a plain pointer, so the
    // service has to outlive the manager.
    auto add = [](std::vector<RegisteredService>& list, const ServiceCatalog::Accessor& accessor, const char* name) {
        if (accessor) list.push_back({&accessor(), name});
    };
    add(services_, c.loggingService, "LoggingService");
    add(services_, c.fpsService, "FPSService");
    if (UseKochava) add(servicesWithPII_, c.kochavaService, "KochavaService");
    add(services_, c.sessionService, "SessionService");
    add(servicesWithPII_, c.branchService, "BranchService");
    if (UseFirebase) add(servicesWithPII_, c.firebaseService, "FirebaseService");
    // The interval is read once, during registration. Raising it above 0 later does not add the
    // service to this manager.
    if (c.touchFlushIntervalMs && c.touchFlushIntervalMs() > 0)
        add(services_, c.interactionTrackingService, "InteractionTrackingService");
    add(services_, c.gameCentralService, "GameCentralService");
    add(services_, c.adminService, "AdminService");
    add(servicesWithPII_, c.facebookService, "FacebookService");
    add(servicesWithPII_, c.externalAnalyticsService, "ExternalAnalyticsService");

    // Creation begins after both lists are complete, and services are created in the order they
    // were added above.
    Run(services_, [](ServiceBase& s) { s.OnCreate(); }, "Awake");
    // The gate may open long after this step: the action finds the manager through a reference
    // that reads null once it is gone.
    engine::Ref<ZanlibInfraServiceManager> self(this);
    WhenAllowed([self] {
        if (ZanlibInfraServiceManager* m = self.Get()) Run(m->servicesWithPII_, [](ServiceBase& s) { s.OnCreate(); }, "Awake");
    });
}

void ZanlibInfraServiceManager::Start() {
    ZAN_MAIN_THREAD_ONLY;
    // A component that is not the singleton instance forwards nothing; the later callbacks make
    // the same check.
    if (!IsInstance()) return;
    Run(services_, [](ServiceBase& s) { s.OnStart(); }, "Start");
    engine::Ref<ZanlibInfraServiceManager> self(this);
    // Handed to the gate after the creation action from SingletonAwake; creation before start
    // depends on the gate keeping that order.
    WhenAllowed([self] {
        if (ZanlibInfraServiceManager* m = self.Get()) Run(m->servicesWithPII_, [](ServiceBase& s) { s.OnStart(); }, "Start");
    });
}

void ZanlibInfraServiceManager::Update() {
    ZAN_MAIN_THREAD_ONLY;
    if (!IsInstance()) return;
    Run(services_, [](ServiceBase& s) { s.OnFrame(); }, "Update");
    // Asked again on every frame, so these services stop getting frames as soon as collection is
    // no longer allowed and get them again once it is.
    if (AllowedToCollectPII()) Run(servicesWithPII_, [](ServiceBase& s) { s.OnFrame(); }, "Update");
}

void ZanlibInfraServiceManager::OnApplicationFocus(bool hasFocus) {
    ZAN_MAIN_THREAD_ONLY;
    if (!IsInstance()) return;
    auto step = [hasFocus](ServiceBase& s) { s.OnFocusChange(hasFocus); };
    Run(services_, step, "OnApplicationFocus");
    if (AllowedToCollectPII()) Run(servicesWithPII_, step, "OnApplicationFocus");
}

void ZanlibInfraServiceManager::OnApplicationPause(bool pauseStatus) {
    ZAN_MAIN_THREAD_ONLY;
    if (!IsInstance()) return;
    auto step = [pauseStatus](ServiceBase& s) { s.OnPauseChange(pauseStatus); };
    Run(services_, step, "OnApplicationPause");
    if (AllowedToCollectPII()) Run(servicesWithPII_, step, "OnApplicationPause");
}

void ZanlibInfraServiceManager::OnApplicationQuit() {
    ZAN_MAIN_THREAD_ONLY;
    if (!IsInstance()) return;
    Run(services_, [](ServiceBase& s) { s.OnQuit(); }, "OnApplicationQuit");
    // A personal-data service that was created earlier gets no OnQuit if collection is not allowed
    // at this moment.
    if (AllowedToCollectPII()) Run(servicesWithPII_, [](ServiceBase& s) { s.OnQuit(); }, "OnApplicationQuit");
}

} // namespace Zantic::Zanlib
