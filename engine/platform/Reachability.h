// Reachability.h: whether the network can be reached, as the program believes it.
//
// A desktop has no carrier or radio state to ask, so this is a setting: reachable over the local
// network by default, and tests (or a command-line switch) flip it to exercise the paths that
// skip the network. It is never a promise that a request will succeed. Thread-safe.
#pragma once

namespace engine {

// The kinds of reachability the program tells apart.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
public:
    // The current setting.
    static NetworkReachability Get();
    // Replaces the setting.
    static void Set(NetworkReachability value);
    // Get() != NotReachable.
    static bool IsReachable() { return Get() != NetworkReachability::NotReachable; }
    // Back to ReachableViaLocalAreaNetwork.
    static void Reset() { Set(NetworkReachability::ReachableViaLocalAreaNetwork); }
};

} // namespace engine
