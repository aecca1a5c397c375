// PersistedObject.h: one object file kept in memory behind a lock.
//
//   PersistedObject<Stats> stats("player_stats", [] { return Stats{}; });
//   stats.StartLoad();                                  // reads the file on a worker
//   stats.ModifyValue([](Stats& s) { s.wins += 1; });   // waits for the load, then saves on a worker
//
// The load and every save run on the thread pool; their failures are reported as analytics
// exceptions ("persisted_object.<name>.load" / ".save") and never reach the waiters: a failed load
// leaves the value empty (a default-made T). Modifications and the serialisation of a save hold
// the value lock; the file write happens after it is released. Saves of one object run one at a
// time, each writing the value as it is when its turn comes, so the file ends with the latest.
// The shared state lives on while a worker still uses it, so the object may go away meanwhile.
// Any thread.
#pragma once

#include "engine/async/ThreadPool.h"
#include "framework/base/ProfilingUtils.h"
#include "framework/base/ReportSink.h"
#include "framework/state/StorageUtils.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace Zantic::Zanlib {

template <typename T>
class PersistedObject {
public:
    // Keeps the name and the getter; nothing is loaded yet.
    PersistedObject(std::string name, std::function<T()> initialValueGetter)
        : s_(std::make_shared<Shared>()) {
        s_->name = std::move(name);
        s_->initialValueGetter = std::move(initialValueGetter);
    }

    // Starts the load on a worker; a second call throws std::logic_error and loads nothing.
    void StartLoad() {
        {
            std::lock_guard lock(s_->eventMutex);
            if (s_->loadStarted)
                throw std::logic_error("Load of PersistedObject '" + s_->name + "' as already started once");
            s_->loadStarted = true;
        }
        std::shared_ptr<Shared> s = s_;
        engine::ThreadPool::Shared().Enqueue([s] { Load(*s); });
    }

    // Waits for the load, then the value, read without the lock.
    const T& UnsafeReadOnlyValue() {
        WaitForLoadCompleteBlocking(*s_);
        return s_->value;
    }

    // Waits for the load, runs `modifier` on the value under the lock, then starts a save.
    void ModifyValue(const std::function<void(T&)>& modifier) {
        WaitForLoadCompleteBlocking(*s_);
        {
            std::unique_lock<std::mutex> lock(s_->valueLock, std::defer_lock);
            {
                auto section = ProfilingUtils::ProfileSection("PersistedObject." + s_->name + ".WaitForModify");
                lock.lock();
            }
            modifier(s_->value);
        }
        StartSave();
    }

    // Deletes the file and sets the value to a fresh initial value.
    void Clear() {
        StorageUtils::DeleteObjectSync(s_->name);
        T fresh = s_->initialValueGetter();
        std::lock_guard lock(s_->valueLock);
        s_->value = std::move(fresh);
    }

    // Whether the load has ended (loaded or failed).
    bool IsLoadComplete() const {
        std::lock_guard lock(s_->eventMutex);
        return s_->loadComplete;
    }
    // Blocks until every save started so far has ended (quit and tests).
    void WaitForPendingSaves() {
        std::unique_lock lock(s_->eventMutex);
        s_->changed.wait(lock, [&] { return s_->pendingSaves == 0; });
    }

private:
    struct Shared {
        T value{};                               // the object; empty until loaded
        bool loadStarted = false;                // StartLoad has run
        bool loadComplete = false;               // the load ended; the event below is set
        std::string name;                        // object name
        std::function<T()> initialValueGetter;   // a fresh T
        mutable std::mutex eventMutex;           // guards the flags and pendingSaves
        std::condition_variable changed;         // the load-complete event, and save ends
        std::mutex valueLock;                    // held by modifications and save serialisation
        std::mutex saveMutex;                    // one save of this object at a time
        int pendingSaves = 0;                    // saves started and not ended
    };

    static void Load(Shared& s) {
        {
            auto section = ProfilingUtils::ProfileSection("persisted_object." + s.name + ".load");
            try {
                T loaded = StorageUtils::LoadObjectSync<T>(s.name, s.initialValueGetter());
                std::lock_guard lock(s.valueLock);
                s.value = std::move(loaded);
            } catch (const std::exception& e) {
                ReportSink::Exception("persisted_object." + s.name + ".load", e);
            } catch (...) {
                ReportSink::Exception("persisted_object." + s.name + ".load", std::current_exception());
            }
        }
        std::lock_guard lock(s.eventMutex);
        s.loadComplete = true;
        s.changed.notify_all();
    }

    static void WaitForLoadCompleteBlocking(Shared& s) {
        std::unique_lock lock(s.eventMutex);
        if (s.loadComplete) return;
        auto section = ProfilingUtils::ProfileSection("PersistedObject." + s.name + ".WaitForLoadComplete");
        s.changed.wait(lock, [&] { return s.loadComplete; });
    }

    void StartSave() {
        {
            std::lock_guard lock(s_->eventMutex);
            s_->pendingSaves += 1;
        }
        std::shared_ptr<Shared> s = s_;
        engine::ThreadPool::Shared().Enqueue([s] {
            WaitForLoadCompleteBlocking(*s);
            {
                auto section = ProfilingUtils::ProfileSection("persisted_object." + s->name + ".save");
                std::lock_guard one(s->saveMutex);
                try {
                    StorageUtils::SaveObjectSync(s->value, s->name, false, &s->valueLock);
                } catch (const std::exception& e) {
                    ReportSink::Exception("persisted_object." + s->name + ".save", e);
                } catch (...) {
                    ReportSink::Exception("persisted_object." + s->name + ".save", std::current_exception());
                }
            }
            std::lock_guard lock(s->eventMutex);
            s->pendingSaves -= 1;
            s->changed.notify_all();
        });
    }

    std::shared_ptr<Shared> s_; // shared with the workers
};

} // namespace Zantic::Zanlib
