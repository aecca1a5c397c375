// Reachability.cpp
#include "engine/platform/Reachability.h"

#include <atomic>

namespace engine {

namespace {
// Atomic, so Get and Set can be called from different threads without a lock.
std::atomic<NetworkReachability> g_reachability{NetworkReachability::ReachableViaLocalAreaNetwork};
} // namespace

NetworkReachability Reachability::Get() { return g_reachability.load(); }
void Reachability::Set(NetworkReachability value) { g_reachability.store(value); }

} // namespace engine
