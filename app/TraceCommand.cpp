/*
 * Checks the arguments, reads the level, hands it to TraceLevel and prints the JSON that comes
 * back as one line. No renderer is created, and the report is written only after the trace has
 * finished, so a failed trace leaves stdout empty.
 */
#include "app/TraceCommand.h"

#include "game/level/LevelSerializer.h"
#include "game/level/LevelTrace.h"

#include "engine/core/Log.h"

#include <exception>
#include <iostream>
#include <string>

namespace app {

const CommandSpec& TraceSpec() {
    static const CommandSpec spec{"trace", {"LEVEL_FILE"}, {{"--frames", true}}, "solvane trace LEVEL_FILE [--frames N]"};
    return spec;
}

int RunTraceCommand(const CommandLine& cmd) {
    // The 1 skips the word "trace", making LEVEL_FILE positional 0.
    auto args = cmd.Parse(TraceSpec(), 1);
    if (!args) return BadInput("trace", args.Error());
    auto frames = args->IntValue("--frames", 1, 1, 1000000);
    if (!frames) return BadInput("trace", frames.Error());
    const std::string& file = args->Positional(0);

    // The report is the only output; a bad file is the one line on stderr.
    engine::Log::SetEchoToStderr(false);
    try {
        Solvane::LevelFileData level = Solvane::ReadLevelFile(file);  // read and parsed once
        // The level is moved into the trace and must not be used afterwards.
        engine::Json report = Solvane::TraceLevel(std::move(level), *frames, Solvane::DefaultTemplatesFolder());
        std::cout << report.dump() << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        return BadInput("trace", file + ": " + e.what());
    }
}

} // namespace app
