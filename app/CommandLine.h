// CommandLine.h: the program's argument reading, shared by its commands.
//
// Each command declares what it accepts (CommandSpec: its positional arguments and options) and
// checks its arguments against it (CommandLine::Parse). Anything else is bad input: an unknown
// command or option, a missing or extra argument, an option without its value, a number out of
// its range. Bad input gets one line on stderr ("solvane <command>: <what>") and exit code 2;
// stored data is never touched by a parse.
//
// Which command runs is chosen from the first argument by the program's table (main.cpp):
//   trace, screenshot      named commands
//   --headless             the framework without a window (anywhere on the line)
//   --help, --version      the usage and the version, on stdout
//   LEVEL_FILE (*.json)    the level in a window
//   nothing                the program's default start
#pragma once

#include "engine/core/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 2;

// One option of a command.
struct OptionSpec {
    std::string name;        // "--frames"
    bool takesValue = true;  // "--frames 10" or "--frames=10"; else a switch ("--verbose")
};

// What a command accepts.
struct CommandSpec {
    std::string name;                      // in messages: "trace", "--headless"
    std::vector<std::string> positionals;  // required positional arguments, in order ("LEVEL_FILE")
    std::vector<OptionSpec> options;       // accepted options (--verbose is accepted everywhere)
    std::string usage;                     // the usage line, without "usage: "
};

// Arguments that passed their command's checks.
class ParsedArgs {
public:
    // The positional arguments, as many as the command declares.
    const std::vector<std::string>& Positionals() const { return positionals_; }
    const std::string& Positional(size_t i) const { return positionals_.at(i); }
    // Whether an option was given.
    bool Has(const std::string& option) const;
    // The value of an option, if given.
    std::optional<std::string> Value(const std::string& option) const;
    // A whole-number option within [lo, hi]; `fallback` when it is absent, the one-line reason
    // when it is not a whole number in range.
    engine::Result<int, std::string> IntValue(const std::string& option, int fallback, int lo, int hi) const;

private:
    friend class CommandLine;
    std::vector<std::string> positionals_;
    std::vector<std::pair<std::string, std::string>> options_;  // name, value ("" for a switch)
};

class CommandLine {
public:
    CommandLine(int argc, char** argv);

    // Arguments after the program name.
    const std::vector<std::string>& Args() const { return args_; }
    // Whether `flag` ("--headless") is present anywhere.
    bool Has(const std::string& flag) const;
    // The value after `flag` ("--frames 10" or "--frames=10"), if present; unchecked (Parse checks).
    std::optional<std::string> Value(const std::string& flag) const;
    // A non-negative integer option; fills `error` and returns nullopt on a bad value. Unchecked
    // otherwise: prefer Parse, which also refuses what the command does not know.
    std::optional<int> IntValue(const std::string& flag, int fallback, std::string& error) const;
    // Checks the arguments from index `first` on against `spec` (a flag that names the command,
    // such as --headless, is skipped wherever it stands).
    engine::Result<ParsedArgs, std::string> Parse(const CommandSpec& spec, size_t first) const;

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
// Writes "solvane <command>: <message>" on stderr (newlines folded into one line) and returns
// kExitBadInput.
int BadInput(const std::string& command, const std::string& message);

} // namespace app
