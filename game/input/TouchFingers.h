// TouchFingers.h: hand markers drawn where fingers act, while the player's finger display is
// on (the state's ShowFingers), and the simulated hands of a recording's playback.
//
// Two hands: a finger going down takes hand 1 if it is free, else hand 2, else none (a third
// finger gets no hand); each hand fades in from a slightly larger size and fades out the same
// way when its finger lifts. Every frame hand 1 sits on the piece in play (the one a playback
// moves, else the selected piece: the moving hand marks the piece, not the finger), hand 2 under
// the second finger; both turn with the twist (or with the turned piece in a playback). In
// UIMode hand 1 follows the first finger instead. Main thread; one per scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/input/Finger.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

#include <memory>

namespace Solvane {

class TouchFingers : public engine::Component {
public:
    static constexpr const char* SortingLayerName = "AboveDefault";
    static inline engine::Ref<TouchFingers> instance;  // the scene's, or none

    // ---- Scene settings ----
    engine::Vec3 Offset{-0.73f, 2.08f, 0};  // the fingertip within the hand picture
    float Scale = 4;                        // the hand's scale
    float AnimDuration = 0.2f;              // seconds of a hand's appearing and going
    float AnimScale = 1.1f;                 // the size a hand appears from and goes to
    float SimPaddingDuration = 0.3f;        // the playback's pause around simulated actions
    float SimHandDistance = 15;             // the rotating hand's distance from its piece
    bool UIMode = false;                    // hand 1 follows the first finger

    // ---- Run state ----
    engine::Ref<engine::SceneObject> handGO1, handGO2;    // "hand1", "hand2"
    engine::input::Finger* f1 = nullptr;                  // the finger owning hand 1
    engine::input::Finger* f2 = nullptr;                  // the finger owning hand 2
    engine::Ref<engine::SceneObject> simGoMove, simGoRotate;  // the pieces a playback moves or turns
    engine::Quat simPrevFrameRotation;
    bool moveHandTiedToRotateHand = false;
    float moveHandRecEnd = 0;

    // A recorded action begins (`moveAction`: a "move" record, else "rotate"); `recEnd` is the
    // record's end time at the playback speed.
    void SimStartAction(engine::SceneObject& go, bool moveAction, float recEnd, bool fromRotateAction = false);
    // A recorded action ends.
    void SimEndAction(engine::SceneObject& go, bool moveAction, float recEnd);
    // The alpha of a hand's picture (0 without one).
    static float HandAlpha(const engine::SceneObject* hand);
    // The fingers' display is on.
    static bool Shown();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FingerDown(engine::input::Finger& finger);
    void FingerUp(engine::input::Finger& finger);
    void Appear(engine::SceneObject* hand);
    void Vanish(engine::SceneObject* hand);
    engine::Vec3 HandScale() const { return engine::Vec3{1, 1, 1} * Scale; }

    engine::Tween fade1_, fade2_, grow1_, grow2_;             // the hands' running animations
    std::unique_ptr<engine::input::Finger> simF1_, simF2_;    // the playback's fingers
    engine::EventId downSub_ = 0, upSub_ = 0;
};

} // namespace Solvane
