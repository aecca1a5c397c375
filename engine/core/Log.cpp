#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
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

void Write(LogType type, std::string_view message, std::string_view stack) {
    if (gEcho.load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "%s%.*s\n", Prefix(type), static_cast<int>(message.size()), message.data());
    }
    std::vector<Listener> copy;
    {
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
    int id = ++Reg().nextId;
    Reg().listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemoveListener(int id) {
    std::lock_guard lock(Reg().mutex);
    auto& ls = Reg().listeners;
    for (auto it = ls.begin(); it != ls.end(); ++it) {
        if (it->first == id) { ls.erase(it); return; }
    }
}

void SetEchoToStderr(bool echo) { gEcho.store(echo, std::memory_order_relaxed); }

} // namespace engine::Log
