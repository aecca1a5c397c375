// CommandLine.h: the program's argument reading, shared by its commands.
// Bad input gets one line on stderr and exit code 2; stored data is never touched by a parse.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 2;

class CommandLine {
public:
    CommandLine(int argc, char** argv);

    // Arguments after the program name.
    const std::vector<std::string>& Args() const { return args_; }
    // Whether `flag` ("--headless") is present.
    bool Has(const std::string& flag) const;
    // The value after `flag` ("--frames 10" or "--frames=10"), if present.
    std::optional<std::string> Value(const std::string& flag) const;
    // A non-negative integer option; fills `error` and returns nullopt on a bad value.
    std::optional<int> IntValue(const std::string& flag, int fallback, std::string& error) const;
    // Arguments that are neither flags nor flag values, in order.
    std::vector<std::string> Positional(const std::vector<std::string>& flagsWithValues) const;

    // The original argument vector, for libraries that read it themselves.
    int Argc() const { return argc_; }
    char** Argv() const { return argv_; }

private:
    std::vector<std::string> args_;
    int argc_;
    char** argv_;
};

// Writes "solvane: <message>" on stderr and returns kExitBadInput.
int BadInput(const std::string& message);

} // namespace app
