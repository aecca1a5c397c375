// DeepLink.h: activation of the program by a link.
//
// On a phone the system starts (or wakes) the app with a URL. Here the program raises the same
// activation from its command line (`--link URL` or `--link=URL`), and tests call Activate.
// The last link is kept, so a listener that subscribes late can still read it. Main thread.
#pragma once

#include "engine/core/Event.h"

#include <optional>
#include <string>

namespace engine {

class DeepLinkActivation {
public:
    // Raised with the link's URL at each activation.
    static Event<std::string>& Activated();
    // The URL of the last activation; "" when none.
    static const std::string& AbsoluteUrl();
    // Records `url` and raises Activated.
    static void Activate(const std::string& url);
    // The value of `--link URL` or `--link=URL` in a command line, if present.
    static std::optional<std::string> LinkArgument(int argc, const char* const* argv);
    // Activates from a command line's --link; whether there was one.
    static bool ActivateFromArgs(int argc, const char* const* argv);
    // Forgets the last link and every listener (tests).
    static void Reset();
};

} // namespace engine
