#include "engine/async/Assert.h"

#include "engine/async/Scheduler.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

void AssertionFailed(const char* file, int line, const char* expression, std::string_view message) {
    std::string text = std::string(file) + ":" + std::to_string(line) + ": assertion failed: " + expression;
    if (!message.empty()) text += " (" + std::string(message) + ")";
    // Straight to stderr: the log's listeners run arbitrary code, which a broken contract (a call
    // from the wrong thread, say) makes unsafe.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

bool OnMainThreadOrUnknown() { return !MainThread::IsInitialized() || MainThread::IsMainThread(); }

} // namespace engine
