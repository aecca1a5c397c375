// Log.h: the engine console and its log stream.
// Every line written here goes to the subscribers of the log stream, which is how the framework
// forwards engine errors to telemetry and keeps the full log in its log store. The terminal
// (stderr) is for the person running the program: it gets warnings and errors, each distinct
// line once a run (when verbose: every line as it comes), as plain text: the log store's markup
// tags are removed, control characters from outside text are shown escaped, and a very long
// line is cut.
// Callable from any thread; subscribers run on the writing thread, so they must be thread-safe.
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
// Puts every line on the terminal, information lines and repeats too (still plain text).
void SetVerbose(bool verbose);
// The terminal form of a line: markup tags removed, control characters other than tab and
// newline escaped ("\x1b"), cut to kMaxTerminalLine bytes with " ...".
std::string TerminalText(std::string_view message);
// Longest line put on the terminal, in bytes.
inline constexpr size_t kMaxTerminalLine = 2000;
// Forgets which lines the terminal has shown (a fresh run, in tests).
void ResetTerminalForTests();

} // namespace Log
} // namespace engine
