// InputComponents.h: registers the board input's scene components under the names scenes and
// templates use ("PlaneScript", "IntroLevel", "IntroLevelNew"); safe to call more than once.
#pragma once

namespace Solvane {

void RegisterInputComponents();

} // namespace Solvane
