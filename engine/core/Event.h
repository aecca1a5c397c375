// Event.h: a multicast callback list, the engine's stand-in for C#-style events.
// Handlers run in subscription order; a handler may unsubscribe itself (or others) while the
// event is raised: removed handlers are skipped, handlers added during a raise run next time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Returned by Subscribe; pass to Unsubscribe. 0 is never a valid id.
using EventId = uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler; returns its id.
    EventId Subscribe(Handler h) {
        EventId id = ++nextId_;
        handlers_.push_back({id, std::make_shared<Handler>(std::move(h))});
        return id;
    }
    // Removes a handler; unknown ids are ignored. Returns whether one was removed.
    bool Unsubscribe(EventId id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->id == id) { handlers_.erase(it); return true; }
        }
        return false;
    }
    void Clear() { handlers_.clear(); }
    size_t Count() const { return handlers_.size(); }
    bool Empty() const { return handlers_.empty(); }

    // Calls every handler subscribed when the raise began and still subscribed when its turn comes.
    void Invoke(Args... args) const {
        auto snapshot = handlers_;
        for (auto& e : snapshot) {
            if (!Contains(e.id)) continue;
            (*e.fn)(args...);
        }
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    struct Entry { EventId id; std::shared_ptr<Handler> fn; };
    bool Contains(EventId id) const {
        for (auto& e : handlers_) if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> handlers_;
    EventId nextId_ = 0;
};

} // namespace engine
