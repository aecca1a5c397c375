// Task.cpp: the unobserved-exception handler.
#include "engine/async/Task.h"

#include <cstdio>
#include <mutex>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Unobserved failures
// ---------------------------------------------------------------------------------------------

namespace {
// Function-local statics are built on first use, so both work even when called during another
// file's static initialisation.
std::mutex& HandlerMutex() { static std::mutex m; return m; }
UnobservedExceptionHandler& Handler() { static UnobservedExceptionHandler h; return h; }
} // namespace

// An exception_ptr can't be inspected directly, so it is rethrown and caught by type.
std::string DescribeException(const std::exception_ptr& error) {
    if (!error) return "(no exception)";
    try { std::rethrow_exception(error); }
    catch (const std::exception& e) { return e.what(); }
    catch (...) { return "(non-standard exception)"; }
}

void SetUnobservedExceptionHandler(UnobservedExceptionHandler handler) {
    std::lock_guard lock(HandlerMutex());
    Handler() = std::move(handler);
}

void ReportUnobservedException(std::exception_ptr error) noexcept {
    try {
        UnobservedExceptionHandler h;
        {
            std::lock_guard lock(HandlerMutex());
            // Copied under the lock and called after it is released, so a handler may itself call
            // SetUnobservedExceptionHandler without deadlocking.
            h = Handler();
        }
        if (h) { h(error); return; }
        std::fprintf(stderr, "Unobserved task exception: %s\n", DescribeException(error).c_str());
    } catch (...) {
        // An exception leaving this noexcept function would terminate the program, so a throwing
        // handler ends here with a fixed text that needs no string building.
        std::fputs("Unobserved task exception (the handler failed)\n", stderr);
    }
}

} // namespace engine
