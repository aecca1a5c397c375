// WorldLifecycle.cpp: Awake/OnEnable/OnDisable bookkeeping, batches and the frame steps.
#include "engine/async/Assert.h"
#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <exception>
#include <string>

namespace engine {

namespace {
// Drives components through Awake, OnEnable, Start, the frame steps and OnDisable. Attach files a
// component in all_ and hands it to Refresh, which compares its flags with its owner's state and
// makes the calls that are due; in an open batch it is parked until EndBatch. Refresh queues live
// components for RunStarts, and ForEachLive then reaches just those already started. callDepth_
// counts the steps and calls under way, and the graveyard is freed here only when it is back at
// zero.
bool Before(const Component* a, const Component* b);
} // namespace

// ---- Calls ----

namespace {
// Keeps a throwing callback from ending the step: the exception is logged with the owner's name
// and the caller goes on as if the call had returned.
template <typename Fn> void Guarded(Component& c, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Write(LogType::Exception, std::string("component on '") + c.Owner().Name() + "': " + e.what());
    } catch (...) {
        Log::Write(LogType::Exception, "component on '" + c.Owner().Name() + "': unknown exception");
    }
}
} // namespace

void World::Call(Component& c, Step step) {
    ++callDepth_;
    Guarded(c, [&] { (c.*step)(); });
    --callDepth_;
}

void World::Call(Component& c, FlagStep step, bool flag) {
    ++callDepth_;
    Guarded(c, [&] { (c.*step)(flag); });
    --callDepth_;
}

// A snapshot: components added during the step wait for the next frame; removed ones stay in
// memory (the graveyard) until the step ends, and are skipped by their flags.
void World::ForEachLive(Step step) {
    std::vector<Component*> snapshot = all_;
    // Held over the whole loop and not just inside Call, because the raw pointers in the snapshot
    // must stay valid between two calls as well.
    ++callDepth_;
    for (Component* c : snapshot)
        if (!c->destroyed_ && c->live_ && c->started_) Call(*c, step);
    --callDepth_;
    if (callDepth_ == 0) FreeGraveyard();
}

void World::ForEachLive(FlagStep step, bool flag) {
    std::vector<Component*> snapshot = all_;
    ++callDepth_;
    for (Component* c : snapshot)
        if (!c->destroyed_ && c->live_ && c->started_) Call(*c, step, flag);
    --callDepth_;
    if (callDepth_ == 0) FreeGraveyard();
}

bool World::Visible(const Component& c, bool includeInactive) {
    return !c.destroyed_ && (includeInactive || c.owner_->ActiveInHierarchy());
}

namespace {
bool Before(const Component* a, const Component* b) {
    if (a->GetScriptOrder() != b->GetScriptOrder()) return a->GetScriptOrder() < b->GetScriptOrder();
    return a->InstanceId() < b->InstanceId();
}
} // namespace

// ---- Attach, enable, disable ----

void World::Attach(Component& c) {
    c.seq_ = ++nextSeq_;
    // upper_bound places a newcomer after those of equal order: with orders 0, 0, 5 a new 0 goes
    // to index 2. As seq_ only grows, equal orders stay in creation order.
    auto pos = std::upper_bound(all_.begin(), all_.end(), c.order_,
                                [](int order, const Component* o) { return order < o->order_; });
    all_.insert(pos, &c);
    if (batchDepth_ > 0) {
        c.parked_ = true;
        parked_.push_back(&c);
        return;
    }
    Refresh(c);
    if (callDepth_ == 0) FreeGraveyard();
}

void World::Refresh(Component& c) {
    if (c.parked_ || c.destroyed_) return;
    SceneObject& owner = *c.owner_;
    if (!owner.ActiveInHierarchy()) {
        if (c.live_) {
            c.live_ = false;
            Call(c, &Component::OnDisable);
        }
        return;
    }
    if (!c.awoken_) {
        // Set before the call, so a Refresh made from within Awake cannot run Awake twice; live_
        // and started_ are set ahead of their calls for the same reason.
        c.awoken_ = true;
        Call(c, &Component::Awake);
        if (c.destroyed_) return;
    }
    // Read after Awake, which may have disabled the component or deactivated its owner. A disabled
    // component on an active object thus gets Awake but no OnEnable.
    bool want = c.enabled_ && owner.ActiveInHierarchy();
    if (want && !c.live_) {
        c.live_ = true;
        Call(c, &Component::OnEnable);
    } else if (!want && c.live_) {
        c.live_ = false;
        Call(c, &Component::OnDisable);
    }
    // A callback above may have cleared live_ again, and then no Start is queued.
    if (c.live_ && !c.started_) QueueStart(c);
}

void World::RefreshTree(SceneObject& object) {
    std::vector<Component*> comps;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_) comps.push_back(c.get());
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    std::stable_sort(comps.begin(), comps.end(), Before);
    // Refs guard against components destroyed by an earlier one's callback (and freed).
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    ++callDepth_;
    for (auto& r : refs)
        if (Component* c = r.Get()) Refresh(*c);
    --callDepth_;
    if (callDepth_ == 0) FreeGraveyard();
}

void World::QueueStart(Component& c) {
    if (c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void World::EndBatch() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Only the outermost EndBatch goes on: from depth 2 the count drops to 1 and it returns. A
    // call without an open batch does nothing.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Moved out first, so a batch opened by one of the Awakes below collects into an empty
    // parked_.
    std::vector<Component*> batch = std::move(parked_);
    parked_.clear();
    std::stable_sort(batch.begin(), batch.end(), Before);
    // All flags are cleared before the first Awake, since that Awake may activate a later
    // component of the batch, whose Refresh would otherwise return at once.
    for (Component* c : batch) c->parked_ = false;
    std::vector<Ref<Component>> refs(batch.begin(), batch.end());
    ++callDepth_;
    for (auto& r : refs)
        if (Component* c = r.Get()) Refresh(*c);
    --callDepth_;
    if (callDepth_ == 0) FreeGraveyard();
}

// ---- Frame steps ----

void World::RunStarts() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Starts made by a Start (objects it instantiates) run in the same phase.
    ++callDepth_;
    // Each round takes the queue as it stands: if a Start creates another component, that one
    // starts in the next round. After 64 rounds the rest stays queued for the next call, so Starts
    // that keep creating components cannot hang the frame.
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        std::vector<Component*> queue = std::move(startQueue_);
        startQueue_.clear();
        std::stable_sort(queue.begin(), queue.end(), Before);
        std::vector<Ref<Component>> refs(queue.begin(), queue.end());
        for (auto& r : refs) {
            Component* c = r.Get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->destroyed_ || c->started_ || !c->live_) continue;  // re-queued when enabled again
            c->started_ = true;
            Call(*c, &Component::Start);
        }
    }
    --callDepth_;
    if (callDepth_ == 0) FreeGraveyard();
}

void World::RunUpdate() {
    ENGINE_ASSERT_MAIN_THREAD();
    ForEachLive(&Component::Update);
}
void World::RunLateUpdate() {
    ENGINE_ASSERT_MAIN_THREAD();
    ForEachLive(&Component::LateUpdate);
}
void World::RunPreRender() {
    ENGINE_ASSERT_MAIN_THREAD();
    ForEachLive(&Component::OnPreRender);
}
void World::RunPostRender() {
    ENGINE_ASSERT_MAIN_THREAD();
    ForEachLive(&Component::OnPostRender);
}

void World::RunEndOfFrame() {
    ENGINE_ASSERT_MAIN_THREAD();
    ForEachLive(&Component::OnEndOfFrame);
    FlushDestroys();
}

void World::NotifyFocus(bool focused) {
    ENGINE_ASSERT_MAIN_THREAD();
    ForEachLive(&Component::OnApplicationFocus, focused);
}
void World::NotifyPause(bool paused) {
    ENGINE_ASSERT_MAIN_THREAD();
    ForEachLive(&Component::OnApplicationPause, paused);
}
void World::NotifyQuit() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Every awoken component hears of the quit, started or not, enabled or not.
    std::vector<Ref<Component>> refs(all_.begin(), all_.end());
    ++callDepth_;
    for (auto& r : refs)
        if (Component* c = r.Get(); c && c->awoken_ && !c->destroyed_) Call(*c, &Component::OnApplicationQuit);
    --callDepth_;
    if (callDepth_ == 0) FreeGraveyard();
}

} // namespace engine
