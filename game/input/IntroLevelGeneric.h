// IntroLevelGeneric.h: the demonstrations that teach the two gestures on any ordinary level: a
// hand fades in over a piece, the piece slides (move) or turns (rotate) back and forth while the
// hand follows it, and the hand fades out. A touch ends a demonstration (the rotate one only
// when `tutorial_skipable3` is on); an ended demonstration puts its piece back where it began,
// so an interrupted one never leaves the level changed. When something else poses the piece
// meanwhile (a stored solution, a playback), the demonstration stops touching it and ends.
//
// Which one (ChooseTutorial, below): each ready level arms the overlay (LevelReadyForLTutorial);
// the first frame at least 0.1 s later with a touchable piece consumes the arming and decides
// from the stored tutorial levels. The move demonstration runs on the first level without
// rotation until the rotate one has run; each repeats whenever its level is played again.
// Nothing is chosen in the "GameOver" scene, in record mode or while the board takes no touches. One per run (it survives scene
// changes). Main thread.
#pragma once

#include "framework/base/Singleton.h"

#include "engine/core/Object.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

#include <vector>

namespace Solvane {

class MeshRenderer;

enum class TutorialChoice { None, Move, Rotate };

// The decision: `moveTutLevel` and `rotateTutLevel` the stored levels (-1 before a
// demonstration ran), `levelNumFlat` the active level's flat number.
TutorialChoice ChooseTutorial(bool levelWithRotate, int moveTutLevel, int rotateTutLevel, int levelNumFlat);

class IntroLevelGeneric : public Zantic::Zanlib::SingletonDontDestroy<IntroLevelGeneric> {
public:
    static constexpr float kArmDelay = 0.1f;                            // seconds after ready
    static inline const engine::Vec3 kHandOffset{0.68f, -2, -0.55f};  // hand from its piece
    static constexpr float kMoveDistance = 10;                          // the move demonstration's slide in x

    double tutReady = -1;     // unscaled time the level became ready; -1: nothing pending
    bool moveTut = false;     // the running demonstration is the move one
    bool makeDirty = false;   // a demonstration runs (light kept dirty, touches watched)
    engine::Ref<engine::SceneObject> moveHand;  // the hand of the running demonstration
    engine::Ref<engine::SceneObject> rotateGO;  // the rotate demonstration's pivot (carries its hands)
    std::vector<engine::Tween> tweens;          // every tween of the running demonstration

    // The controller's level-ready step: arms the overlay.
    void LevelReadyForLTutorial();
    // The rotate demonstration has run (RotateTutLevel above 0).
    static bool RotateTutDone();
    // The loaded level lets the player rotate.
    static bool IsLevelWithRotate();
    // A touchable piece of the board, chosen at random, or none.
    static engine::SceneObject* GetTutTarget();
    // A hand picture (scaled 3) at alpha 0.
    static engine::SceneObject& GetHandObject();
    void DoMoveTut(engine::SceneObject& moveObject);
    void DoRotateTut(engine::SceneObject& moveObject);
    // Ends the running demonstration: `done` when it ran to its end, else a touch.
    void TutDone(bool done);
    // The demonstrated piece, while one runs.
    engine::SceneObject* Target() const { return target_.Get(); }
    // The alpha of the hand picture of a hand object (0 without one).
    static float HandAlpha(const engine::SceneObject& hand);

protected:
    void SingletonAwake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Follow();  // the constraints: the move hand on its piece, the pivot turning with it
    // The piece stands where the demonstration last put it; once it does not (something else
    // posed it), the demonstration leaves it alone and ends at the next frame.
    bool StillShown(const engine::SceneObject& piece);
    engine::Ref<engine::SceneObject> target_;  // the piece of the running demonstration
    engine::Vec3 startPos_;                   // its pose when the demonstration began
    engine::Quat startRot_;
    float startZ_ = 0;                        // its z angle then (the pivot's offset)
    engine::Vec3 shownPos_;                   // the pose the demonstration last gave it
    engine::Quat shownRot_;
    bool movedByOthers_ = false;              // something else posed it meanwhile
    engine::EventId downSub_ = 0;             // the touch package's finger-down notice
};

} // namespace Solvane
