// Platform.h: a piece that carries another piece, back and forth along a rail and turning.
//
// The carried piece names the platform in its own `Platform` field and attaches itself when it
// starts (`Attach`); the platform then moves it.
//
// At start, without a `Track`, the carried piece is put at the platform's x and y (its z kept).
// With a `Track`, the platform and the piece go to the rail's lower corner (Min.x, Min.y, 0);
// when `MoveDuration` > 0 a sequence then moves the platform to (Max.x, Max.y, 0) in
// `MoveDuration` with `MoveEase`, and back the same way, for ever, the carried piece set to the
// platform's position on every update. Every frame:
//   1. the sequence is paused while `Active` is false and resumed when it is true again;
//   2. while Active and RotateSpeed > 0 the platform turns RotateSpeed x frame time degrees
//      about the view axis (counter-clockwise) and the carried piece takes its rotation;
//   3. with AllowInteraction the platform goes to the carried piece (the player drags the piece,
//      the platform follows); without it the piece follows the platform and cannot be handled;
//   4. while Active and (the sequence plays or it turns) the light is marked dirty.
// A switch drives `Active`. Main thread only.
#pragma once

#include "game/board/Rail.h"

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Solvane {

class Track;

class Platform : public IPlatform {
public:
    bool Active = true;                       // moves and turns only while active
    bool AllowInteraction = false;            // the player may move the carried piece
    engine::Ref<Solvane::Track> Track;        // the rail it travels along, or none
    engine::Ease MoveEase = engine::Ease::InOutSine;  // curve of each way along the rail
    float MoveDuration = 2;                   // seconds each way (0: no travel)
    float RotateSpeed = 10;                   // degrees per second (0: no turning)

    // The carried piece from now on (the piece calls it as it starts); once the platform has
    // started, the piece is put on it at once.
    void Attach(engine::Transform* target) override;
    bool AllowsInteraction() const override { return AllowInteraction; }
    // The carried piece, or null.
    engine::Transform* AttachedTransform() const;
    // Whether the back-and-forth sequence exists and is playing now.
    bool IsMoving() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Puts the platform (and the carried piece) at `p`.
    void MoveTo(engine::Vec3 p);

    engine::Ref<engine::SceneObject> attached_;  // the carried piece's object
    engine::Sequence moveTween_;                 // the running back-and-forth, or empty
    bool started_ = false;                       // Start has run
};

} // namespace Solvane
