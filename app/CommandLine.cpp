#include "app/CommandLine.h"

#include <charconv>
#include <cstdio>

namespace app {

CommandLine::CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {
    for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
}

bool CommandLine::Has(const std::string& flag) const {
    for (auto& a : args_) {
        if (a == flag || a.rfind(flag + "=", 0) == 0) return true;
    }
    return false;
}

std::optional<std::string> CommandLine::Value(const std::string& flag) const {
    for (size_t i = 0; i < args_.size(); ++i) {
        if (args_[i] == flag) {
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

std::vector<std::string> CommandLine::Positional(const std::vector<std::string>& flagsWithValues) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < args_.size(); ++i) {
        const std::string& a = args_[i];
        if (a.rfind("--", 0) == 0) {
            bool takesValue = false;
            for (auto& f : flagsWithValues) takesValue = takesValue || a == f;
            if (takesValue) ++i;
            continue;
        }
        out.push_back(a);
    }
    return out;
}

int BadInput(const std::string& message) {
    std::fprintf(stderr, "solvane: %s\n", message.c_str());
    return kExitBadInput;
}

} // namespace app
