// BallonsLevel.h: the level script of a balloon level: it fills an area with randomly coloured
// balloons and, after a random number of pops, drops a disco ball where the last one popped.
// (The type keeps the name scenes know it by.)
//
// At creation: `boostAfter` = a uniform integer in [BoostAfterMin, BoostAfterMax) (BoostAfterMin
// when the range is empty); NBalloons copies of the template `BalloonTemplate` under itself, each
// at a uniform local (x, y) in [MinX, MaxX] x [MinY, MaxY], z 0, unrotated, its collector given a
// uniform palette colour and its IntensityToEnergyRate times (1 - a uniform value in
// [0, IntensityVariance]). Every balloon popped anywhere while it lives counts (Baloon::OnPop);
// the pop that makes `pops` reach `boostAfter` drops a copy of `DiscoTemplate` at that balloon's
// place, once. Every draw comes from one generator seeded by `Seed` (0: a fresh seed), so a
// seeded level is the same board on every run.
//
// Templates are named like item codes: "balloon" is <templates>/balloon.json. A name that is not
// a plain item code (letters, digits, '_', '-') is refused with an error log and nothing is made
// from it, so a level cannot point the script at a file outside the templates. The copies it
// makes are not pieces of the board (their DragableWithRuler is removed): a saved board holds
// the script, which makes them again. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace engine {
class SceneObject;
}

namespace Solvane {

class Baloon;

class BallonsLevel : public engine::Component {
public:
    std::string BalloonTemplate = "balloon";   // template of each balloon
    std::string DiscoTemplate = "disco_ball";  // template of the dropped disco ball
    int NBalloons = 50;                        // balloons made at creation
    float MaxY = 0, MinY = 0, MaxX = 0, MinX = 0;  // the placement area, local to the script
    float IntensityVariance = 0.2f;            // balloons fill up to this share slower
    int BoostAfterMin = 10;                    // fewest pops before the disco ball
    int BoostAfterMax = 20;                    // one past the most
    int Seed = 0;                              // the draws' seed (0: a fresh one)
    int boostAfter = 0;                        // the pops that drop the disco ball
    int pops = 0;                              // balloons popped while the script lives

    // Counts a pop; the boostAfter-th drops the disco ball at the balloon's place.
    void Pop(Baloon& balloon);
    // The disco ball it dropped, or null.
    engine::SceneObject* DroppedDiscoBall() const { return disco_.Get(); }

    // Makes a piece from a template name under `parent` (null when the name is refused or its
    // file fails to load; the reason is logged). The look installs `Dress` for what it makes.
    static engine::SceneObject* MakeFromTemplate(const std::string& name, engine::SceneObject& parent);
    // Dresses an object made while the level runs (installed by the look; may be empty).
    static inline std::function<void(engine::SceneObject&)> Dress;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::mt19937 rng_;
    engine::EventId popSub_ = 0;
    engine::Ref<engine::SceneObject> disco_;  // the dropped ball
};

} // namespace Solvane
