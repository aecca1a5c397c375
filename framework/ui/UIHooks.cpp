/*
 * Holds the one program-wide set of hooks, which Install replaces as a whole.
 */
#include "framework/ui/UIHooks.h"

#include <utility>

namespace Zantic::Zanlib {

UIHooks& UIHooks::Current() {
    static UIHooks hooks;
    return hooks;
}

void UIHooks::Install(UIHooks hooks) { Current() = std::move(hooks); }

} // namespace Zantic::Zanlib
