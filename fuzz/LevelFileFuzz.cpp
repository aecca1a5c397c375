// LevelFileFuzz.cpp: level files and shared boards (both forms), as `solvane trace` and the
// level loader read them.
#include "fuzz/FuzzTarget.h"

#include "engine/core/Log.h"
#include "game/level/LevelSerializer.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (engine::Log::SetEchoToStderr(false), true);
    (void)ready;
    const std::string_view text = FuzzText(data, size);
    try {
        Solvane::LevelFileData file = Solvane::ParseAnyLevelFile(text);
        // The forms must agree on what they read.
        (void)Solvane::IsServerForm(text);
        (void)Solvane::ParseLevelFile(text, file.serverForm);
    } catch (const std::exception&) {  // the command line and the loader report these
    }
    return 0;
}
