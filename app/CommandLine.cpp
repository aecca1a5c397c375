/*
 * Keeps the arguments after the program name as strings and offers two ways to read them.
 * CommandLine's own lookups scan the raw list for a flag, knowing nothing of what a command
 * accepts. Parse walks the same list against a CommandSpec and stops at the first refusal, so a
 * ParsedArgs holds only accepted option names. Numeric ranges are checked later, when
 * ParsedArgs::IntValue is asked. Refusals travel back as text, which BadInput turns into a line on
 * stderr and an exit code.
 */
#include "app/CommandLine.h"

#include "engine/core/Log.h"

#include <charconv>
#include <cstdio>

namespace app {

// ---- Parsed arguments -----------------------------------------------------------------------

bool ParsedArgs::Has(const std::string& option) const {
    for (const auto& [name, value] : options_)
        if (name == option) return true;
    return false;
}

std::optional<std::string> ParsedArgs::Value(const std::string& option) const {
    // The last of a repeated option wins, as in most programs.
    std::optional<std::string> out;
    for (const auto& [name, value] : options_)
        if (name == option) out = value;
    return out;
}

// The range applies to a given value only. The fallback is returned unchecked, so a caller can
// pass one outside lo to hi to tell an absent option from a given one.
engine::Result<int, std::string> ParsedArgs::IntValue(const std::string& option, int fallback, int lo, int hi) const {
    std::optional<std::string> v = Value(option);
    if (!v) return fallback;
    int out = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    // from_chars stops at the first character that does not fit, so the end pointer must reach the
    // end of the text: 12x yields 12 but leaves x and is refused. Digits too large for an int are
    // refused through ec.
    if (v->empty() || ec != std::errc() || p != v->data() + v->size() || out < lo || out > hi)
        return engine::Refuse(option + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                              ", not '" + *v + "'");
    return out;
}

// ---- Command line ---------------------------------------------------------------------------

CommandLine::CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {
    for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
}

bool CommandLine::Has(const std::string& flag) const {
    for (auto& a : args_) {
        // The equals sign in the prefix keeps --frames from matching a longer name such as
        // --framesize=3.
        if (a == flag || a.rfind(flag + "=", 0) == 0) return true;
    }
    return false;
}

std::optional<std::string> CommandLine::Value(const std::string& flag) const {
    for (size_t i = 0; i < args_.size(); ++i) {
        if (args_[i] == flag) {
            // The next argument is returned whatever it looks like, even another flag. A flag
            // standing last gives an empty string instead of nullopt, and IntValue then refuses it
            // as no number.
            if (i + 1 < args_.size()) return args_[i + 1];
            return std::string();
        }
        if (args_[i].rfind(flag + "=", 0) == 0) return args_[i].substr(flag.size() + 1);
    }
    return std::nullopt;
}

std::optional<int> CommandLine::IntValue(const std::string& flag, int fallback, std::string& error) const {
    auto v = Value(flag);
    if (!v) return fallback;
    int out = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    if (ec != std::errc() || p != v->data() + v->size() || out < 0) {
        error = flag + " needs a non-negative whole number, got \"" + *v + "\"";
        return std::nullopt;
    }
    return out;
}

engine::Result<ParsedArgs, std::string> CommandLine::Parse(const CommandSpec& spec, size_t first) const {
    ParsedArgs out;
    // The result points at the static switch or into spec.options, so it stays usable as long as
    // spec does; null means the name is not accepted.
    auto find = [&](const std::string& name) -> const OptionSpec* {
        static const OptionSpec kVerbose{"--verbose", false};
        if (name == kVerbose.name) return &kVerbose;
        for (const OptionSpec& o : spec.options)
            if (o.name == name) return &o;
        return nullptr;
    };
    for (size_t i = first; i < args_.size(); ++i) {
        const std::string& a = args_[i];
        if (a == spec.name) continue;  // the flag that chose the command
        if (a.size() > 1 && a[0] == '-') {
            const size_t eq = a.find('=');
            const std::string name = a.substr(0, eq);
            const OptionSpec* o = find(name);
            if (!o) return engine::Refuse("unknown option '" + name + "' (usage: " + spec.usage + ")");
            if (!o->takesValue) {
                if (eq != std::string::npos) return engine::Refuse(name + " takes no value");
                out.options_.emplace_back(name, std::string());
                continue;
            }
            std::string value;
            if (eq != std::string::npos) {
                value = a.substr(eq + 1);
            } else {
                if (i + 1 >= args_.size()) return engine::Refuse(name + " needs a value");
                // Advancing i consumes the value, so the loop does not read it again as an option
                // or a positional argument.
                value = args_[++i];
            }
            if (value.empty()) return engine::Refuse(name + " needs a value");
            out.options_.emplace_back(name, std::move(value));
            continue;
        }
        if (out.positionals_.size() >= spec.positionals.size())
            return engine::Refuse("unexpected argument '" + a + "' (usage: " + spec.usage + ")");
        out.positionals_.push_back(a);
    }
    // Extra arguments were refused in the loop, so only too few are possible here, and the number
    // found is the index of the first missing name.
    if (out.positionals_.size() < spec.positionals.size())
        return engine::Refuse("missing " + spec.positionals[out.positionals_.size()] + " (usage: " + spec.usage + ")");
    return out;
}

// ---- Errors ---------------------------------------------------------------------------------

namespace {

std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

} // namespace

// Messages quote outside text (file names, file contents): shown as the terminal's plain text.
int BadInput(const std::string& message) {
    std::fprintf(stderr, "solvane: %s\n", engine::Log::TerminalText(OneLine(message)).c_str());
    return kExitBadInput;
}

int BadInput(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "solvane %s: %s\n", command.c_str(), engine::Log::TerminalText(OneLine(message)).c_str());
    return kExitBadInput;
}

} // namespace app
