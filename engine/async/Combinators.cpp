// Combinators.cpp: the non-template WhenAll.
#include "engine/async/Combinators.h"

namespace engine {

// Awaits the tasks one after another; they are already running, so this costs no overlap. Catching
// inside the loop lets every later task still be awaited.
Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::exception_ptr firstError;
    bool canceled = false;
    for (auto& t : tasks) {
        if (!t.Valid()) continue;
        try {
            co_await t;
        } catch (const TaskCanceledException&) {
            canceled = true;
        } catch (...) {
            // Later failures are dropped, though awaiting has marked them observed.
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
    if (canceled) throw TaskCanceledException();
}

} // namespace engine
