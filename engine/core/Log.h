// Log.h: the engine console and its log stream.
// Every line written here goes to stderr (unless muted) and to the subscribers of OnMessage,
// which is how the framework forwards engine errors to telemetry. Callable from any thread;
// subscribers run on the writing thread, so they must be thread-safe.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Log, Warning, Error, Exception, Assert };

namespace Log {

// A subscriber of the log stream: message, stack trace (may be empty), type.
using Listener = std::function<void(const std::string& message, const std::string& stack, LogType type)>;

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
// Writes a line of any type; `stack` is carried to the listeners as is.
void Write(LogType type, std::string_view message, std::string_view stack = {});

// Adds a log-stream listener; returns an id for RemoveListener.
int AddListener(Listener listener);
void RemoveListener(int id);

// Stops (or resumes) echoing to stderr; listeners still get every line. Tests mute the console.
void SetEchoToStderr(bool echo);

} // namespace Log
} // namespace engine
