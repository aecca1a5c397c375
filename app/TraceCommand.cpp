#include "app/TraceCommand.h"

#include "game/level/LevelTrace.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int Usage(const std::string& what) {
    std::fprintf(stderr, "solvane trace: %s\n", what.c_str());
    return 2;
}

std::filesystem::path TemplatesFolder() { return Solvane::DefaultTemplatesFolder(); }

// One line: newlines in a message would break the error form.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

} // namespace

int RunTraceCommand(int argc, char** argv) {
    std::string file;
    int frames = 1;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames") {
            if (i + 1 >= argc) return Usage("--frames needs a number");
            std::string v = argv[++i];
            try {
                size_t used = 0;
                long n = std::stol(v, &used);
                if (used != v.size() || n < 1 || n > 1000000) return Usage("--frames must be a whole number from 1 to 1000000");
                frames = static_cast<int>(n);
            } catch (const std::exception&) {
                return Usage("--frames must be a whole number from 1 to 1000000");
            }
        } else if (file.empty()) {
            file = a;
        } else {
            return Usage("unexpected argument '" + a + "'");
        }
    }
    if (file.empty()) return Usage("usage: solvane trace LEVEL_FILE [--frames N]");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Usage("cannot read '" + file + "'");
    std::stringstream text;
    text << in.rdbuf();

    engine::Log::SetEchoToStderr(false);
    try {
        engine::Json report = Solvane::TraceLevel(text.str(), frames, TemplatesFolder());
        std::cout << report.dump() << "\n";
        return 0;
    } catch (const std::exception& e) {
        return Usage(OneLine(file + ": " + e.what()));
    }
}
