// ScreenTypes.cpp: the screens' component types as the layout files name them.
#include "game/screens/ScreenSprites.h"

#include "engine/core/ComponentRegistry.h"

namespace Solvane {

void RegisterScreenTypes() {
    auto& r = engine::ComponentRegistry::Instance();
    (void)r;
}

} // namespace Solvane
