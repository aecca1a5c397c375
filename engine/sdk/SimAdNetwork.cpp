/*
 * Plays back scripted ad behaviour: a load or show takes its script from a queue or a default,
 * then calls back at once, after a real-time delay, or when the presenter closes the ad. One mutex
 * guards the scripts and the delivery mode and is released before callbacks run, so a callback may
 * queue scripts or start another ad. Load and show answers reach their callbacks directly; the
 * delivery mode applies only to what a caller hands over for delivery. The presenter is shared by
 * all networks in the process.
 */
#include "engine/sdk/SimAdNetwork.h"

#include "engine/async/Scheduler.h"
#include "engine/async/ThreadPool.h"

#include <atomic>
#include <memory>

namespace engine {

namespace {

std::atomic<ISimAdPresenter*> gPresenter{nullptr}; // the window's, when it has one

// The SDK's own thread: one worker, so callbacks keep the order in which they were sent.
ThreadPool& SdkThread() {
    static ThreadPool pool(1);
    return pool;
}

} // namespace

SimAdNetwork::SimAdNetwork(std::string label) : label_(std::move(label)) { Reset(); }

// ---------------------------------------------------------------------------------------------
// Scripts
// ---------------------------------------------------------------------------------------------

void SimAdNetwork::ScriptLoad(SimAdKind kind, SimLoad load, const std::string& key) {
    std::lock_guard lock(mu_);
    // Scripts for the same kind and key are used up in the order queued. Without a key they serve
    // any unit of the kind whose own queue is empty.
    loads_[{static_cast<int>(kind), key}].push_back(std::move(load));
}

void SimAdNetwork::SetDefaultLoad(SimAdKind kind, SimLoad load) {
    std::lock_guard lock(mu_);
    defaultLoads_[static_cast<int>(kind)] = std::move(load);
}

void SimAdNetwork::ScriptShow(SimAdKind kind, SimShow show, const std::string& key) {
    std::lock_guard lock(mu_);
    shows_[{static_cast<int>(kind), key}].push_back(std::move(show));
}

void SimAdNetwork::SetDefaultShow(SimAdKind kind, SimShow show) {
    std::lock_guard lock(mu_);
    defaultShows_[static_cast<int>(kind)] = std::move(show);
}

void SimAdNetwork::SetDelivery(SimDelivery delivery) {
    std::lock_guard lock(mu_);
    delivery_ = delivery;
}

SimDelivery SimAdNetwork::Delivery() const {
    std::lock_guard lock(mu_);
    return delivery_;
}

void SimAdNetwork::SetPresenter(ISimAdPresenter* presenter) { gPresenter.store(presenter); }
ISimAdPresenter* SimAdNetwork::Presenter() { return gPresenter.load(); }

// Timers already started and ads already on screen are not cancelled; their callbacks still run.
void SimAdNetwork::Reset() {
    std::lock_guard lock(mu_);
    loads_.clear();
    shows_.clear();
    defaultLoads_.clear();
    defaultShows_.clear();
    // Each kind needs an entry, because the take methods read the defaults with operator[]. A kind
    // left out would get a fresh SimShow, which completes in zero seconds instead of being
    // presented.
    for (SimAdKind k : {SimAdKind::Interstitial, SimAdKind::Rewarded, SimAdKind::Banner}) {
        defaultLoads_[static_cast<int>(k)] = SimLoad::Succeed();
        defaultShows_[static_cast<int>(k)] = SimShow::Of(SimShow::Outcome::Present, kDefaultPresentSeconds);
    }
    delivery_ = SimDelivery::NextFrame;
    // Takes the log's own mutex while mu_ is held; the log never calls back into the network, so
    // the two cannot deadlock.
    log_.Clear();
}

// The unit's own queue first, then the kind's, then the default.
SimLoad SimAdNetwork::TakeLoad(SimAdKind kind, const std::string& key) {
    std::lock_guard lock(mu_);
    // With Fail queued for the unit and Never for its kind, three loads of that unit give Fail,
    // Never and then the default.
    for (const std::string& k : {key, std::string()}) {
        auto it = loads_.find({static_cast<int>(kind), k});
        // A drained queue stays in the map, so finding the entry is not enough.
        if (it != loads_.end() && !it->second.empty()) {
            SimLoad l = std::move(it->second.front());
            it->second.pop_front();
            return l;
        }
    }
    return defaultLoads_[static_cast<int>(kind)];
}

SimShow SimAdNetwork::TakeShow(SimAdKind kind, const std::string& key) {
    std::lock_guard lock(mu_);
    for (const std::string& k : {key, std::string()}) {
        auto it = shows_.find({static_cast<int>(kind), k});
        if (it != shows_.end() && !it->second.empty()) {
            SimShow s = std::move(it->second.front());
            it->second.pop_front();
            return s;
        }
    }
    // The default is copied, not used up, so it serves any number of shows.
    return defaultShows_[static_cast<int>(kind)];
}

// ---------------------------------------------------------------------------------------------
// Delivery
// ---------------------------------------------------------------------------------------------

void SimAdNetwork::Deliver(std::function<void()> fn) {
    // The mode is read under the lock and the lock released before the callback runs, so an inline
    // callback can call back into the network.
    switch (Delivery()) {
    case SimDelivery::Inline: fn(); break;
    case SimDelivery::NextFrame: Scheduler::Main().Post(std::move(fn)); break;
    case SimDelivery::WorkerThread: SdkThread().Enqueue(std::move(fn)); break;
    }
}

void SimAdNetwork::After(double seconds, std::function<void()> fn) {
    // With no delay the callback runs inside the caller's own call, before Load or Show returns.
    if (seconds <= 0) fn();
    else Scheduler::Main().AddTimer(TimeBase::Realtime, seconds, std::move(fn));
}

void SimAdNetwork::ShowBannerStrip(bool visible) {
    // The label tells the presenter whose strip to change; without a presenter nothing happens.
    if (ISimAdPresenter* p = Presenter()) p->SetBannerVisible(label_, visible);
}

// ---------------------------------------------------------------------------------------------
// Loads and shows
// ---------------------------------------------------------------------------------------------

void SimAdNetwork::Load(SimAdKind kind, const std::string& key, std::function<void(bool, const std::string&)> answer) {
    SimLoad load = TakeLoad(kind, key);
    // The script is already used up here, so the next load moves on to the following one.
    if (load.outcome == SimLoad::Outcome::Never) return;
    const bool ok = load.outcome == SimLoad::Outcome::Succeed;
    After(load.afterSeconds, [ok, message = load.message, answer = std::move(answer)] { answer(ok, message); });
}

void SimAdNetwork::Show(SimAdKind kind, const std::string& key, SimShowListener listener) {
    RunShow(kind, TakeShow(kind, key), listener);
}

void SimAdNetwork::RunShow(SimAdKind kind, const SimShow& show, const SimShowListener& l) {
    using O = SimShow::Outcome;
    // Ends before the opening, so the listener hears nothing at all, whereas NeverClose still
    // reports the opening and what goes with it.
    if (show.outcome == O::NoAnswer) return;
    if (show.outcome == O::ShowFail) {
        if (l.failed) l.failed(show.message);
        return;
    }
    // The opening: opened, paid, then the click and the leave-app.
    if (l.opened) l.opened();
    if (show.paid && l.paid) l.paid(*show.paid);
    if (show.click && l.clicked) l.clicked();
    // Tested apart from the click, so a script with only leaveApp set reports leaving without a
    // click.
    if (show.leaveApp && l.leftApp) l.leftApp();
    if (show.outcome == O::NeverClose) return;

    const bool rewardedKind = kind == SimAdKind::Rewarded;
    // Captures copies because the close may come from a timer or the presenter, long after the
    // references passed to this method have ended.
    auto closeGroup = [l, show, rewardedKind](bool watchedToEnd) {
        {
            const bool reward = rewardedKind && watchedToEnd;
            switch (show.outcome) {
            case O::CloseThenReward:
                if (l.closed) l.closed();
                if (l.rewarded) l.rewarded(show.rewardName, show.rewardAmount);
                break;
            case O::CloseNoReward:
                if (l.closed) l.closed();
                break;
            default: // Complete, RewardThenClose, Present
                // A Complete or Present show rewards only a rewarded ad watched to its end: an
                // interstitial, or a rewarded ad closed early, just closes. RewardThenClose pays
                // whatever the kind and however long it was watched.
                if ((reward || show.outcome == O::RewardThenClose) && l.rewarded) l.rewarded(show.rewardName, show.rewardAmount);
                if (l.closed) l.closed();
                break;
            }
        }
    };

    ISimAdPresenter* presenter = Presenter();
    // Without a presenter, or for a banner, a Present show falls through to the timer below and
    // counts as watched to its end.
    if (show.outcome == O::Present && presenter && kind != SimAdKind::Banner) {
        SimAdPresentation ad;
        ad.kind = kind;
        ad.network = label_;
        // A countdown must be positive: 12 stays 12, while 0 becomes the default 5.
        ad.seconds = show.durationSeconds > 0 ? show.durationSeconds : kDefaultPresentSeconds;
        ad.rewardName = rewardedKind ? show.rewardName : std::string();
        ad.rewardAmount = rewardedKind ? show.rewardAmount : 0;
        // Closed at most once, whatever the presenter does.
        auto once = std::make_shared<std::atomic<bool>>(false);
        presenter->Present(
            ad, [l] { if (l.clicked) l.clicked(); },
            [once, closeGroup](bool watched) {
                // exchange returns the old value, so the first close sees false and runs while
                // later ones see true and do nothing. The flag is shared, so copies of the
                // callback count as one.
                if (!once->exchange(true)) closeGroup(watched);
            });
        return;
    }
    // A zero duration closes the ad inside this call, right after the opening callbacks.
    After(show.durationSeconds, [closeGroup] { closeGroup(true); });
}

} // namespace engine
