/*
 * Keeps one process-wide ApplicationInfo record and a separate quit flag. Setters assert the main
 * thread and then change the record in place; Info hands out a reference to it, so its holders see
 * later changes. Quit only raises the flag, which stays up until ClearQuitRequest lowers it.
 */
#include "engine/core/Application.h"

#include "engine/async/Assert.h"

namespace engine {

namespace {
constexpr bool kDevBuild =
#ifdef SOLVANE_DEV_BUILD
    true;
#else
    false;
#endif

// Built on the first call, so static initialisers elsewhere can already use it.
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
    ENGINE_ASSERT_MAIN_THREAD();
    Mutable() = info;
    // The assignment above also copied the caller's isDevelopmentBuild, so the compiled-in value
    // is put back.
    Mutable().isDevelopmentBuild = kDevBuild;
}
void Application::SetPlatformName(std::string name) {
    ENGINE_ASSERT_MAIN_THREAD();
    Mutable().platformName = std::move(name);
}
void Application::SetVersion(std::string version) {
    ENGINE_ASSERT_MAIN_THREAD();
    Mutable().version = std::move(version);
}
void Application::SetProductName(std::string name) {
    ENGINE_ASSERT_MAIN_THREAD();
    Mutable().productName = std::move(name);
}
void Application::SetPlaying(bool playing) {
    ENGINE_ASSERT_MAIN_THREAD();
    Mutable().isPlaying = playing;
}

void Application::Quit() {
    ENGINE_ASSERT_MAIN_THREAD();
    gQuitRequested = true;
}
bool Application::QuitRequested() { return gQuitRequested; }
void Application::ClearQuitRequest() {
    ENGINE_ASSERT_MAIN_THREAD();
    gQuitRequested = false;
}

} // namespace engine
