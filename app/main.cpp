// solvane: the desktop game and its headless commands.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("solvane %s\n", SOLVANE_VERSION);
            return 0;
        }
    }
    // The game itself is not wired yet: say what this build is and stop.
    std::printf("solvane %s (engine and framework foundation; the game window is not built yet)\n", SOLVANE_VERSION);
    return 0;
}
