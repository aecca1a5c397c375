/*
 * Sends a log line down two independent paths: filtered and cleaned to stderr, and unaltered to
 * the registered listeners. Write does the work, and Info, Warning and Error only choose its type.
 * The listener list and the set of shown lines have a mutex each, and the two switches are
 * atomics, so threads may write at the same time.
 */
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine::Log {

namespace {
struct Registry {
    std::mutex mutex;
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 0;
};
Registry& Reg() {
    static Registry r;
    return r;
}
std::atomic<bool> gEcho{true};
std::atomic<bool> gVerbose{false};

// Lines the terminal has shown this run, by hash; bounded so a run of endless distinct lines
// cannot grow it without end (past the bound, lines are shown again).
struct Shown {
    std::mutex mutex;
    std::unordered_set<size_t> hashes;
};
Shown& TerminalShown() {
    static Shown s;
    return s;
}
constexpr size_t kMaxRemembered = 4096;

// True the first time a line is offered to the terminal.
bool FirstTime(const std::string& line) {
    Shown& s = TerminalShown();
    std::lock_guard lock(s.mutex);
    if (s.hashes.size() >= kMaxRemembered) s.hashes.clear();
    // Lookup and insertion are one step under the lock, so two threads offering the same line
    // cannot both get true.
    return s.hashes.insert(std::hash<std::string>{}(line)).second;
}

// The markup of the log store and of the engine's rich text: <color=..>, </color>, <b>, <i>, <size=..>.
size_t TagLength(std::string_view s, size_t at) {
    static constexpr std::string_view kTags[] = {"color", "b", "i", "size"};
    if (s[at] != '<') return 0;
    size_t p = at + 1;
    if (p < s.size() && s[p] == '/') ++p;
    for (std::string_view tag : kTags) {
        // A name match alone is not enough: "<body>" starts with "b", but the next byte is neither
        // '>' nor '=', so it stays as text. "</color>" gives 8.
        if (s.substr(p, tag.size()) != tag) continue;
        size_t q = p + tag.size();
        if (q < s.size() && s[q] == '>') return q + 1 - at;
        if (q < s.size() && s[q] == '=') {
            size_t close = s.find('>', q);
            // The closing bracket must be within 32 bytes of the '=', else the text is kept.
            // "<color=#ff0000>" gives 15.
            if (close != std::string_view::npos && close - q <= 32) return close + 1 - at;
        }
    }
    return 0;
}

const char* Prefix(LogType t) {
    switch (t) {
    case LogType::Log: return "";
    case LogType::Warning: return "warning: ";
    case LogType::Error: return "error: ";
    case LogType::Exception: return "exception: ";
    case LogType::Assert: return "assert: ";
    }
    return "";
}
} // namespace

std::string TerminalText(std::string_view message) {
    std::string out;
    // The 8 spare bytes cover the overshoot: a four-byte escape added at 1999 gives 2003, and "
    // ..." makes 2007.
    out.reserve(std::min(message.size(), kMaxTerminalLine) + 8);
    for (size_t i = 0; i < message.size(); ++i) {
        if (out.size() >= kMaxTerminalLine) {
            out += " ...";
            break;
        }
        if (size_t tag = TagLength(message, i)) {
            // The loop's own ++i steps over the tag's last byte.
            i += tag - 1;
            continue;
        }
        // Where char is signed, bytes of 0x80 and up would be negative, and the test below would
        // escape all non-ASCII UTF-8 text.
        const unsigned char c = static_cast<unsigned char>(message[i]);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) out += fmt::format("\\x{:02x}", c);
        else out += static_cast<char>(c);
    }
    return out;
}

void Write(LogType type, std::string_view message, std::string_view stack) {
    if (gEcho.load(std::memory_order_relaxed)) {
        // Verbose: every line as it comes; else warnings and errors, each distinct line once.
        const bool verbose = gVerbose.load(std::memory_order_relaxed);
        if (verbose || type != LogType::Log) {
            std::string line = std::string(Prefix(type)) + TerminalText(message);
            // The prefix is part of the line, so the same text as a warning and as an error counts
            // as two lines. Verbose output skips FirstTime and is not remembered.
            if (verbose || FirstTime(line)) std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    std::vector<Listener> copy;
    {
        // Listeners are copied under the lock and called after it is released, so one may log, add
        // or remove listeners without deadlock. A listener removed in the meantime can still
        // receive this line.
        std::lock_guard lock(Reg().mutex);
        for (auto& [id, l] : Reg().listeners) copy.push_back(l);
    }
    std::string msg(message), st(stack);
    for (auto& l : copy) l(msg, st, type);
}

void Info(std::string_view message) { Write(LogType::Log, message); }
void Warning(std::string_view message) { Write(LogType::Warning, message); }
void Error(std::string_view message) { Write(LogType::Error, message); }

int AddListener(Listener listener) {
    std::lock_guard lock(Reg().mutex);
    // Ids start at 1 and are not reused after a removal.
    int id = ++Reg().nextId;
    Reg().listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemoveListener(int id) {
    std::lock_guard lock(Reg().mutex);
    auto& ls = Reg().listeners;
    for (auto it = ls.begin(); it != ls.end(); ++it) {
        // Ids are unique, so the search ends here, before the iterator that erase invalidated is
        // used again. An unknown id changes nothing.
        if (it->first == id) { ls.erase(it); return; }
    }
}

void SetEchoToStderr(bool echo) { gEcho.store(echo, std::memory_order_relaxed); }

void SetVerbose(bool verbose) { gVerbose.store(verbose, std::memory_order_relaxed); }

void ResetTerminalForTests() {
    Shown& s = TerminalShown();
    std::lock_guard lock(s.mutex);
    // Only the remembered lines go; listeners and both switches stay as they are.
    s.hashes.clear();
}

} // namespace engine::Log
