#include "engine/core/Application.h"

namespace engine {

namespace {
constexpr bool kDevBuild =
#ifdef SOLVANE_DEV_BUILD
    true;
#else
    false;
#endif

ApplicationInfo& Mutable() {
    static ApplicationInfo info = [] {
        ApplicationInfo i;
        i.isDevelopmentBuild = kDevBuild;
        return i;
    }();
    return info;
}
bool gQuitRequested = false;
} // namespace

const ApplicationInfo& Application::Info() { return Mutable(); }

void Application::SetInfo(const ApplicationInfo& info) {
    Mutable() = info;
    Mutable().isDevelopmentBuild = kDevBuild;
}
void Application::SetPlatformName(std::string name) { Mutable().platformName = std::move(name); }
void Application::SetVersion(std::string version) { Mutable().version = std::move(version); }
void Application::SetProductName(std::string name) { Mutable().productName = std::move(name); }
void Application::SetPlaying(bool playing) { Mutable().isPlaying = playing; }

void Application::Quit() { gQuitRequested = true; }
bool Application::QuitRequested() { return gQuitRequested; }
void Application::ClearQuitRequest() { gQuitRequested = false; }

} // namespace engine
