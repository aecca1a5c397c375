// Assert.h: checks of the program's own contracts: a handle that went stale, a main-thread
// operation called from another thread, a result read the wrong way.
//
//   ENGINE_ASSERT(index < slots_.size());
//   ENGINE_ASSERT_MSG(world.Contains(handle_), "collider handle went stale");
//   ENGINE_ASSERT_MAIN_THREAD();     // at the top of a main-thread-only operation
//
// Checks are compiled in when ENGINE_ASSERTS is 1: in tests and development builds (the CMake
// option SOLVANE_ASSERTS, on unless the build type is Release or MinSizeRel, and always on in a
// development build). In a release build they are left out and their expressions are never
// evaluated, so a check must not carry a side effect the program needs.
//
// A failed check writes "file:line: assertion failed: expression (message)" to stderr (not to
// the log, whose listeners run arbitrary code), then aborts. Aborting, not throwing, is deliberate: a broken contract is a bug, and an
// exception could be caught and reported as an ordinary failure by the catch-alls around
// component steps and tasks. Tests check a contract with a death test.
//
// The main-thread check passes while no main thread is recorded yet (engine::MainThread::Init).
#pragma once

#include <string_view>

#ifndef ENGINE_ASSERTS
#define ENGINE_ASSERTS 0
#endif

namespace engine {

// Whether contract checks are compiled into this build.
inline constexpr bool kAssertsEnabled = ENGINE_ASSERTS != 0;

// Reports the failed check and aborts.
[[noreturn]] void AssertionFailed(const char* file, int line, const char* expression, std::string_view message);
// True on the recorded main thread, and while none is recorded.
bool OnMainThreadOrUnknown();

} // namespace engine

#if ENGINE_ASSERTS
#define ENGINE_ASSERT_MSG(expr, msg) \
    ((expr) ? static_cast<void>(0) : ::engine::AssertionFailed(__FILE__, __LINE__, #expr, (msg)))
#else
#define ENGINE_ASSERT_MSG(expr, msg) static_cast<void>(sizeof(static_cast<bool>(expr)))
#endif

#define ENGINE_ASSERT(expr) ENGINE_ASSERT_MSG(expr, "")
#define ENGINE_ASSERT_MAIN_THREAD() ENGINE_ASSERT_MSG(::engine::OnMainThreadOrUnknown(), "main thread only")
