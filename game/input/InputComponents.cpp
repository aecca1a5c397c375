/*
 * Adds the tutorial and script components to the engine's registry, each behind a Find test so
 * that a repeated call skips the types already there.
 */
#include "game/input/InputComponents.h"

#include "game/input/IntroLevel.h"
#include "game/input/PlaneScript.h"

#include "engine/core/ComponentRegistry.h"

namespace Solvane {

void RegisterInputComponents() {
    auto& reg = engine::ComponentRegistry::Instance();
    if (!reg.Find<PlaneScript>()) reg.Register<PlaneScript>("PlaneScript");
    if (!reg.Find<IntroLevel>())
        reg.Register<IntroLevel>("IntroLevel")
            .Field("moveHand", &IntroLevel::moveHand)
            .Field("rotateHand", &IntroLevel::rotateHand)
            .Field("moveObject", &IntroLevel::moveObject)
            .Field("TutorialNum", &IntroLevel::TutorialNum);
    // The fields inherited from IntroLevel are bound again here beside dir, so a new scene field
    // in IntroLevel needs a line in both registrations.
    if (!reg.Find<IntroLevelNew>())
        reg.Register<IntroLevelNew>("IntroLevelNew")
            .Field("moveHand", &IntroLevelNew::moveHand)
            .Field("rotateHand", &IntroLevelNew::rotateHand)
            .Field("moveObject", &IntroLevelNew::moveObject)
            .Field("TutorialNum", &IntroLevelNew::TutorialNum)
            .Field("dir", &IntroLevelNew::dir);
}

} // namespace Solvane
