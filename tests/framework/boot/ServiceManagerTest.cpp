/*
 * Runs the service manager against a catalog of stub services that log their steps, and checks
 * registration order, the gate for services that handle personal data, and the reporting of
 * failures. The catalog's accessors lead to the stubs, except that the hub's forwarder is the real
 * one. The gate is a flag plus a queue held by the fixture: creation work queued while it is
 * closed runs when a test calls Allow. The last tests drive the forwarder and the failure-name
 * helper directly, without a manager.
 */
#include "framework/boot/GameCentral.h"
#include "framework/boot/GameCentralService.h"
#include "framework/boot/ZanlibInfraServiceManager.h"

#include "tests/framework/boot/StartupTestSupport.h"

namespace {

using namespace Zantic::Zanlib;
using startuptest::RecordingSystem;

// A service that logs its steps as "<name>.<step>" and throws where told.
class LoggingStub : public ServiceBase {
public:
    LoggingStub(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnCreate() override { Step("Awake"); }
    void OnStart() override { Step("Start"); }
    void OnFrame() override { Step("Update"); }
    void OnFocusChange(bool f) override { Step(f ? "Focus(true)" : "Focus(false)"); }
    void OnPauseChange(bool p) override { Step(p ? "Pause(true)" : "Pause(false)"); }
    void OnQuit() override { Step("Quit"); }
    // Must equal the full step text as logged, so a focus or pause step needs its argument, such
    // as "Pause(true)".
    std::string throwIn;  // the step that throws

private:
    void Step(const std::string& s) {
        // Logged before the throw, so a failing step still appears in the log.
        log_.push_back(name_ + "." + s);
        if (s == throwIn) throw std::runtime_error(name_ + " failed");
    }
    std::string name_;
    std::vector<std::string>& log_;
};

class ServiceManagerTest : public startuptest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        for (const char* n : {"logging", "fps", "kochava", "session", "branch", "firebase", "touch", "admin", "facebook", "external"})
            stubs_.emplace(n, std::make_unique<LoggingStub>(n, log_));
        catalog_.loggingService = Acc("logging");
        catalog_.fpsService = Acc("fps");
        catalog_.kochavaService = Acc("kochava");
        catalog_.sessionService = Acc("session");
        catalog_.branchService = Acc("branch");
        catalog_.firebaseService = Acc("firebase");
        catalog_.interactionTrackingService = Acc("touch");
        // The real forwarder takes this slot and writes nothing to log_, which is why the counts
        // of logged steps are one lower than the number of plain services.
        catalog_.gameCentralService = [] () -> ServiceBase& { return GameCentralService::Instance(); };
        catalog_.adminService = Acc("admin");
        catalog_.facebookService = Acc("facebook");
        catalog_.externalAnalyticsService = Acc("external");
        // This and the two gate functions read the fixture's members when called, so a test can
        // change the values after the catalog is handed over.
        catalog_.touchFlushIntervalMs = [this] { return touchMs_; };
        catalog_.allowedToCollectPII = [this] { return allowed_; };
        // Runs the action now if the gate is open, otherwise keeps it until Allow.
        catalog_.doOnceWhenAllowedToCollectPII = [this](std::function<void()> a) {
            if (allowed_) a();
            else queued_.push_back(std::move(a));
        };
        catalog_.reportFailure = [this](const std::string& event, std::exception_ptr) { failures_.push_back(event); };
    }
    void TearDown() override {
        // The catalog is static and its functions capture this fixture, so it is emptied before
        // the fixture goes away.
        ZanlibInfraServiceManager::SetCatalog({});
        StartupFixture::TearDown();
    }
    ServiceCatalog::Accessor Acc(const std::string& n) {
        // Looks the stub up on each call; a name missing from stubs_ throws instead of giving a
        // null reference.
        return [this, n] () -> ServiceBase& { return *stubs_.at(n); };
    }
    void Allow() {
        // The gate opens before the queue runs, so the actions already see it open. Moving the
        // queue out keeps the loop apart from queued_ and stops a second Allow from running them
        // again.
        allowed_ = true;
        auto q = std::move(queued_);
        for (auto& a : q) a();
    }
    // Builds a manager; its creation runs with the switches as given.
    ZanlibInfraServiceManager& Manager(bool useKochava = true, bool useFirebase = true) {
        // Hands over the catalog as it is now, so changes to the members of catalog_ itself must
        // be made before this call.
        ZanlibInfraServiceManager::SetCatalog(catalog_);
        engine::SceneObject& o = engine::SceneObject::Create("Services");
        objects_.push_back(engine::Ref<engine::SceneObject>(&o));
        // The batch holds back the component's creation step until EndBatch. Without it,
        // AddComponent would run creation before the two switches are set.
        engine::World::Current().BeginBatch();
        auto& m = o.AddComponent<ZanlibInfraServiceManager>();
        m.UseKochava = useKochava;
        m.UseFirebase = useFirebase;
        engine::World::Current().EndBatch();
        return m;
    }
    static std::vector<std::string> Names(const std::vector<RegisteredService>& l) {
        std::vector<std::string> out;
        for (auto& s : l) out.push_back(s.className);
        return out;
    }
    std::vector<std::string> Only(const std::string& suffix) const {
        std::vector<std::string> out;
        for (auto& l : log_)
            if (l.size() > suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(l);
        return out;
    }

    std::map<std::string, std::unique_ptr<LoggingStub>> stubs_;
    std::vector<std::string> log_, failures_;
    std::vector<std::function<void()>> queued_;
    ServiceCatalog catalog_;
    bool allowed_ = false;
    int touchMs_ = 0;
};

TEST_F(ServiceManagerTest, RegistersInTheFixedOrderIntoTwoListsUnderTheSwitches) {
    struct Case { bool kochava, firebase; int touchMs; std::vector<std::string> plain, pii; };
    // The second case turns off three services: the switches drop Kochava and Firebase, and an
    // interval of 0 drops interaction tracking. The others keep their relative order.
    const Case cases[] = {
        {true, true, 5000,
         {"LoggingService", "FPSService", "SessionService", "InteractionTrackingService", "GameCentralService", "AdminService"},
         {"KochavaService", "BranchService", "FirebaseService", "FacebookService", "ExternalAnalyticsService"}},
        {false, false, 0,
         {"LoggingService", "FPSService", "SessionService", "GameCentralService", "AdminService"},
         {"BranchService", "FacebookService", "ExternalAnalyticsService"}},
    };
    for (const Case& c : cases) {
        touchMs_ = c.touchMs;
        log_.clear();
        ZanlibInfraServiceManager& m = Manager(c.kochava, c.firebase);
        EXPECT_EQ(Names(m.Services()), c.plain);
        EXPECT_EQ(Names(m.ServicesWithPII()), c.pii);
        // Only the plain services were created; the personal-data ones wait for the gate.
        EXPECT_EQ(Only(".Awake").size(), c.plain.size() - 1);  // GameCentralService logs nothing
        // Removes this case's manager before the next one is built.
        engine::DestroyImmediate(&m.Owner());
    }
}

TEST_F(ServiceManagerTest, PersonalDataServicesWaitForTheGateAndStepOnlyWhileItStaysOpen) {
    Manager();
    Step();
    // Touch tracking is absent too, because touchMs_ is 0.
    EXPECT_TRUE(Only(".Update").size() == 4u);  // logging, fps, session, admin
    for (const auto& l : log_) EXPECT_EQ(l.rfind("branch.", 0), std::string::npos) << l;

    log_.clear();
    Allow();  // mid-run: creation, then start, at that moment
    // All creations come before the first start, in registration order within each phase.
    EXPECT_EQ(log_, (std::vector<std::string>{"kochava.Awake", "branch.Awake", "firebase.Awake", "facebook.Awake",
                                              "external.Awake", "kochava.Start", "branch.Start", "firebase.Start",
                                              "facebook.Start", "external.Start"}));
    log_.clear();
    Step();
    // Four plain stubs and five personal-data stubs now step.
    EXPECT_EQ(Only(".Update").size(), 9u);

    allowed_ = false;  // withdrawn: steps skipped, nothing repeated
    log_.clear();
    Step();
    // Pause notices pass the same gate as frame updates, so only the four plain stubs hear this
    // one.
    engine::World::Current().NotifyPause(true);
    EXPECT_EQ(Only(".Update").size(), 4u);
    EXPECT_EQ(Only(".Pause(true)").size(), 4u);
    EXPECT_TRUE(Only(".Awake").empty());
}

TEST_F(ServiceManagerTest, AlreadyAllowedGivesCreationRightAfterThePlainOnes) {
    allowed_ = true;
    Manager();
    std::vector<std::string> awake = Only(".Awake");
    // Four plain plus five personal-data stubs; index 3 is thus the last plain one and index 4 the
    // first behind the gate.
    ASSERT_EQ(awake.size(), 9u);
    EXPECT_EQ(awake[3], "admin.Awake");
    EXPECT_EQ(awake[4], "kochava.Awake");
    // Starts belong to the first frame, not to creation, and keep the same order across the two
    // lists.
    Step();
    std::vector<std::string> start = Only(".Start");
    ASSERT_EQ(start.size(), 9u);
    EXPECT_EQ(start[4], "kochava.Start");
}

TEST_F(ServiceManagerTest, AThrowingStepIsReportedEveryTimeAndTheOthersStillRun) {
    stubs_.at("session")->throwIn = "Update";
    stubs_.at("branch")->throwIn = "Awake";
    allowed_ = true;
    Manager();
    Step();
    Step();
    // Creation fails once, before any frame; the update fails in both frames and is reported both
    // times, without being muted after the first.
    EXPECT_EQ(failures_, (std::vector<std::string>{"zantic_service.branchservice.Awake.fail",
                                                   "zantic_service.sessionservice.Update.fail",
                                                   "zantic_service.sessionservice.Update.fail"}));
    EXPECT_EQ(Count(log_, "admin.Update"), 2u);   // after the failing one in the same list
    EXPECT_EQ(Count(log_, "branch.Start"), 1u);   // the next step of the failed service still runs
}

TEST_F(ServiceManagerTest, DefaultFailureReportReachesTelemetryWithTheError) {
    // Cleared before Manager hands the catalog over, so the manager falls back to its own report,
    // which goes out as an analytics event.
    catalog_.reportFailure = nullptr;
    stubs_.at("session")->throwIn = "Start";
    Manager();
    Step();
    auto events = Events();
    EXPECT_EQ(Count(events, "zantic_service.sessionservice.Start.fail"), 1u);
    auto data = LastData("zantic_service.sessionservice.Start.fail");
    // The message is the exception's text, built by the stub as its name plus " failed".
    EXPECT_EQ(data["err"]["message"], "session failed");
}

TEST_F(ServiceManagerTest, LifeCycleForwarderSendsOnlyChanges) {
    GameCentral& hub = Make<GameCentral>("GameCentral");
    std::vector<std::string> calls;
    RecordingSystem sys("S", calls);
    hub.Register(&sys);
    // Used directly, without a manager; its notices reach the living hub and from there the
    // recording system.
    GameCentralService svc;  // fresh flags: focused, not paused
    svc.OnStart();
    svc.OnFocusChange(true);   // first notice with focus: silent
    svc.OnPauseChange(false);  // first notice not paused: silent
    svc.OnFocusChange(false);
    // A repeat of the state already held, so it is silent. Of the nine calls three are silent,
    // which leaves the six entries below.
    svc.OnFocusChange(false);
    svc.OnPauseChange(true);
    svc.OnPauseChange(false);
    svc.OnFocusChange(true);
    svc.OnQuit();
    EXPECT_EQ(calls, (std::vector<std::string>{"S:App_Open()", "S:App_LoseFocus()", "S:App_Pause()", "S:App_Resume()",
                                               "S:App_GainFocus()", "S:App_Close()"}));
}

// Only the class name is lowered, including runs of capitals as in FPSService; the step name keeps
// its case.
TEST(ServiceManagerNames, FailureEventNameUsesTheLowerCaseClassName) {
    EXPECT_EQ(ZanlibInfraServiceManager::FailureEventName("SessionService", "Update"), "zantic_service.sessionservice.Update.fail");
    EXPECT_EQ(ZanlibInfraServiceManager::FailureEventName("FPSService", "OnApplicationFocus"),
              "zantic_service.fpsservice.OnApplicationFocus.fail");
}

} // namespace
