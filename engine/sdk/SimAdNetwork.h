// SimAdNetwork.h: the scripted ad network behind the ad SDK stand-ins.
//
// A desktop has no ad network, so the mediation SDK and the mobile-ads SDK stand-ins
// (MediationSdk.h, MobileAdsSdk.h) each run their loads and shows on one of these. A test (or the
// program) scripts what the network answers:
//   - a load:  succeed after t seconds, fail with a message, or never answer;
//   - a show:  run to the end, reward then close, close then reward, close without reward, fail
//              with a message, never close, never answer at all, or be presented on screen (the
//              player decides),
//              each optionally with a click, a leave-app and a paid value.
// Scripts queue per ad kind, optionally per ad-unit key; an empty queue falls back to the kind's
// default. Answers are delivered inline, at the next frame, or from a worker thread (the real SDKs
// do all three), so the adapters' marshalling to the main thread is exercised.
//
// Timed answers ride the main scheduler's real-time timers: they fire only while frames run.
// The presenter (one per process) is the on-screen part: the window installs one, which draws the
// full-screen card and the banner strip; without one, a Present show runs to its end on its own.
//
// The stand-ins record every SDK call in their SdkCallLog, app keys included (kept in memory
// for tests, never printed). Thread-safe: scripts may be read from the SDK's own threads.
#pragma once

#include "engine/sdk/SdkCallLog.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

// The kinds of ad a network serves.
enum class SimAdKind { Interstitial, Rewarded, Banner };
// How a network's answers reach the SDK's listeners.
enum class SimDelivery { Inline, NextFrame, WorkerThread };

// What a load answers.
struct SimLoad {
    enum class Outcome { Succeed, Fail, Never };
    Outcome outcome = Outcome::Succeed; // the answer
    double afterSeconds = 0;            // real seconds before it comes
    std::string message;                // the failure's text

    static SimLoad Succeed(double after = 0) { return {Outcome::Succeed, after, {}}; }
    static SimLoad Fail(std::string message, double after = 0) { return {Outcome::Fail, after, std::move(message)}; }
    static SimLoad Never() { return {Outcome::Never, 0, {}}; }
};

// The revenue a network announces for one shown ad.
struct SimPaid {
    int64_t valueMicros = 0;                // value in millionths of the currency unit
    std::string currency = "USD";           // currency code
    std::string precision = "Precise";      // the network's precision type, by name
    std::optional<std::string> adapterClassName; // the mediated network's adapter class, if any
};

// What a show does.
struct SimShow {
    enum class Outcome { Complete, RewardThenClose, CloseThenReward, CloseNoReward, ShowFail, NeverClose, NoAnswer, Present };
    Outcome outcome = Outcome::Complete; // the course of the show
    double durationSeconds = 0;          // real seconds from opening to closing
    bool click = false;                  // the player clicks during the show
    bool leaveApp = false;               // the click leaves the app
    std::string message;                 // ShowFail's text
    std::string rewardName = "coins";    // the reward's name
    double rewardAmount = 1;             // and amount
    std::optional<SimPaid> paid;         // revenue announced when the ad opens

    static SimShow Of(Outcome outcome, double seconds = 0) { SimShow s; s.outcome = outcome; s.durationSeconds = seconds; return s; }
    static SimShow Fail(std::string message) { SimShow s; s.outcome = Outcome::ShowFail; s.message = std::move(message); return s; }
};

// What the network tells the stand-in during one show, in order, on the main thread.
struct SimShowListener {
    std::function<void()> opened;                                // the ad is on screen
    std::function<void(const SimPaid&)> paid;                   // revenue announced
    std::function<void()> clicked;                               // a click
    std::function<void()> leftApp;                               // the click left the app
    std::function<void(const std::string&, double)> rewarded;   // reward name and amount
    std::function<void()> closed;                                // the ad left the screen
    std::function<void(const std::string&)> failed;             // it could not show
};

// One ad put on screen by the presenter.
struct SimAdPresentation {
    SimAdKind kind = SimAdKind::Interstitial; // interstitial or rewarded
    std::string network;                      // the stand-in's label ("Mediation", "MobileAds")
    double seconds = 5;                       // countdown until the reward (or the close) is earned
    std::string rewardName;                   // the reward offered
    double rewardAmount = 0;
};

// The on-screen part of the network (the window's ad card and banner strip).
class ISimAdPresenter {
public:
    virtual ~ISimAdPresenter() = default;
    // Shows a full-screen ad. Call `clicked` for a click and `closed` once, with whether the ad was
    // watched to its end. Main thread.
    virtual void Present(const SimAdPresentation& ad, std::function<void()> clicked,
                         std::function<void(bool watchedToEnd)> closed) = 0;
    // Shows or hides the banner strip of one stand-in. Main thread.
    virtual void SetBannerVisible(const std::string& network, bool visible) = 0;
};

class SimAdNetwork {
public:
    // Seconds a Present show lasts when no presenter is installed, and the presenter's countdown.
    static constexpr double kDefaultPresentSeconds = 5;

    // `label` names the network in presentations and the call log's owner.
    explicit SimAdNetwork(std::string label);

    // ---- Scripts (test or program side) ----
    // Queues the answer to the next load of `kind` (of the ad unit `key` when given).
    void ScriptLoad(SimAdKind kind, SimLoad load, const std::string& key = "");
    // The answer when nothing is queued (initially: succeed at once).
    void SetDefaultLoad(SimAdKind kind, SimLoad load);
    // Queues the course of the next show of `kind` (of `key` when given).
    void ScriptShow(SimAdKind kind, SimShow show, const std::string& key = "");
    // The course when nothing is queued (initially: Present, which runs to its end without a presenter).
    void SetDefaultShow(SimAdKind kind, SimShow show);
    // How answers are delivered (initially NextFrame).
    void SetDelivery(SimDelivery delivery);
    SimDelivery Delivery() const;
    // The presenter of every network (null: none). Main thread.
    static void SetPresenter(ISimAdPresenter* presenter);
    static ISimAdPresenter* Presenter();

    // ---- The stand-ins' side ----
    // Runs a load: `answer(ok, message)` runs on the main thread after the scripted time (inside
    // this call when that is 0; never for Never).
    void Load(SimAdKind kind, const std::string& key, std::function<void(bool ok, const std::string& message)> answer);
    // Runs a show, telling `listener` its course on the main thread: the opening inside this call,
    // the close after the scripted time (or when the presenter closes the ad).
    void Show(SimAdKind kind, const std::string& key, SimShowListener listener);
    // Hands a callback of the SDK to its listener by the delivery mode. Worker deliveries run on
    // one SDK thread, in the order sent.
    void Deliver(std::function<void()> fn);
    // Tells the presenter about a banner.
    void ShowBannerStrip(bool visible);
    // The stand-in's record of SDK calls.
    SdkCallLog& Log() { return log_; }
    const std::string& Label() const { return label_; }

    // Forgets scripts, defaults and the log; delivery back to NextFrame.
    void Reset();

private:
    using Key = std::pair<int, std::string>;
    SimLoad TakeLoad(SimAdKind kind, const std::string& key);
    SimShow TakeShow(SimAdKind kind, const std::string& key);
    void RunShow(SimAdKind kind, const SimShow& show, const SimShowListener& listener);
    void After(double seconds, std::function<void()> fn);

    std::string label_;                           // the network's name
    mutable std::mutex mu_;                       // guards everything below
    std::map<Key, std::deque<SimLoad>> loads_;    // queued load answers; key "" is the kind's queue
    std::map<Key, std::deque<SimShow>> shows_;    // queued show courses
    std::map<int, SimLoad> defaultLoads_;         // per kind
    std::map<int, SimShow> defaultShows_;         // per kind
    SimDelivery delivery_ = SimDelivery::NextFrame;
    SdkCallLog log_;                              // the stand-in's calls
};

} // namespace engine
