// DeepLink.cpp
#include "engine/platform/DeepLink.h"

#include "engine/async/Assert.h"
#include "engine/core/Utf8.h"

#include <string_view>

namespace engine {

namespace {
Event<std::string>& ActivatedEvent() {
    // Built on first use, so code running during static initialisation elsewhere can already
    // subscribe.
    static Event<std::string> event;
    return event;
}
std::string& LastUrl() {
    static std::string url;
    return url;
}
} // namespace

Event<std::string>& DeepLinkActivation::Activated() { return ActivatedEvent(); }
// The reference follows the stored string, so its text changes at the next activation or Reset;
// copy it to keep it.
const std::string& DeepLinkActivation::AbsoluteUrl() { return LastUrl(); }

void DeepLinkActivation::Activate(const std::string& url) {
    ENGINE_ASSERT_MAIN_THREAD();
    // The link comes from outside: bytes that are not UTF-8 are replaced here, before any
    // listener stores or sends them.
    LastUrl() = Utf8::Repair(url);
    // Raised after the link is stored, so a listener reading AbsoluteUrl sees the new one.
    ActivatedEvent().Invoke(LastUrl());
}

std::optional<std::string> DeepLinkActivation::LinkArgument(int argc, const char* const* argv) {
    constexpr std::string_view flag = "--link";
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i] ? argv[i] : "";
        if (a == flag && i + 1 < argc && argv[i + 1]) return std::string(argv[i + 1]);
        // An empty value is accepted here: "--link=" has 7 characters, more than 6, and gives "".
        if (a.size() > flag.size() && a.substr(0, flag.size()) == flag && a[flag.size()] == '=')
            return std::string(a.substr(flag.size() + 1));
    }
    return std::nullopt;
}

bool DeepLinkActivation::ActivateFromArgs(int argc, const char* const* argv) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto link = LinkArgument(argc, argv);
    // An empty link counts as none, and the last stored link stays untouched.
    if (!link || link->empty()) return false;
    Activate(*link);
    return true;
}

void DeepLinkActivation::Reset() {
    LastUrl().clear();
    ActivatedEvent().Clear();
}

} // namespace engine
