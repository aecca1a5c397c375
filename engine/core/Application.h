// Application.h: facts about the running program that components read, and the quit request.
// Settable so the program (and tests) can say which platform's resources to use and which
// version runs. Main thread.
#pragma once

#include <string>

namespace engine {

struct ApplicationInfo {
    bool isPlaying = false;                 // true while an Engine runs frames
    bool isEditor = false;                  // always false here: there is no editor
    bool isDevelopmentBuild = false;        // set from the build option, never from settings
    std::string platformName = "android";   // whose shipped resources are read ("android", "ios")
    std::string productName = "Solvane";    // shown in titles and reports
    std::string version = "0.0.0";          // the program's version text
};

class Application {
public:
    // The current facts.
    static const ApplicationInfo& Info();
    // Replaces the facts (isDevelopmentBuild stays as the build made it).
    static void SetInfo(const ApplicationInfo& info);
    static void SetPlatformName(std::string name);
    static void SetVersion(std::string version);
    static void SetProductName(std::string name);
    static void SetPlaying(bool playing);

    static bool IsPlaying() { return Info().isPlaying; }
    static const std::string& PlatformName() { return Info().platformName; }
    static const std::string& Version() { return Info().version; }
    static const std::string& ProductName() { return Info().productName; }

    // Asks the engine to quit at the end of the current frame.
    static void Quit();
    static bool QuitRequested();
    // Clears the request (the Engine does this when it starts).
    static void ClearQuitRequest();
};

} // namespace engine
