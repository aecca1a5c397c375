/*
 * Keeps a mutex-guarded list of calls, appended in order and wiped as a whole; readers copy or
 * count under the lock, so no caller holds a reference into it.
 */
#include "engine/sdk/SdkCallLog.h"

namespace engine {

void SdkCallLog::Add(std::string name, nlohmann::ordered_json args) {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(name), std::move(args)});
}

std::vector<SdkCall> SdkCallLog::Calls() const {
    std::lock_guard lock(mutex_);
    // The copy is complete before the lock is released, so a concurrent Add cannot disturb it.
    return calls_;
}

std::vector<std::string> SdkCallLog::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const auto& c : calls_) out.push_back(c.name);
    return out;
}

size_t SdkCallLog::Count(const std::string& name) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& c : calls_) n += c.name == name ? 1 : 0;
    return n;
}

void SdkCallLog::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

} // namespace engine
