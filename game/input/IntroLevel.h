// IntroLevel.h: the fixed demonstrations of the first, hand-made level scenes: one per scene,
// on a piece and hand pictures laid out in it. `TutorialNum` 1 or 2 slides the piece (to x =
// -10 * dir and back: demonstration 1 goes one way, 2 the other), 3 turns it by -20 degrees and
// back; any other number shows nothing. It starts once, in the first frame the board is
// interactive, and marks "tutorial_<n>_played" in the prefs; a finger going down stops it,
// hides the hands and puts the piece back where it began. Under the bandit, levels past the
// map's shipped ones show none. IntroLevelNew differs only in taking demonstration 1's
// direction from its `dir` field and in placing its hand on the piece first. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

#include <vector>

namespace Solvane {

class IntroLevel : public engine::Component {
public:
    // ---- Scene settings ----
    engine::Ref<engine::SceneObject> moveHand, rotateHand, moveObject;
    int TutorialNum = 0;  // 1, 2: move; 3: rotate

    // ---- Run state ----
    bool makeDirty = false;  // the light is retraced every frame while set
    bool started = false;    // DoStart ran
    std::vector<engine::Tween> tweens;

    void DoStart();
    void TutorialMoveLens(int dir);
    void TutorialRotate();
    // A finger went down: the demonstration stops, the hands go, the piece goes back.
    void OnFingerDown();
    // The direction of demonstration 1.
    virtual int DirectionOfFirst() const { return 1; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // IntroLevelNew puts its hand on the piece before sliding.
    virtual void PlaceHand() {}

    engine::Vec3 startPos_;         // the piece's pose at the start
    engine::Quat startRot_;
    engine::EventId downSub_ = 0;   // the touch package's finger-down notice
};

class IntroLevelNew : public IntroLevel {
public:
    int dir = 1;  // the direction of demonstration 1
    int DirectionOfFirst() const override { return dir; }

protected:
    void PlaceHand() override;
};

} // namespace Solvane
