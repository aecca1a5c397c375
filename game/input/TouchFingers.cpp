/*
 * Shows up to two hand markers, for real touches and for the playback of a recording. Touch events
 * and the playback calls meet in the same pair of down and up handlers, which give out the hands
 * through f1 and f2 and start the fade and scale animations; the frame step then places and turns
 * the hands. Each hand is a parent object that carries position and rotation, with a child picture
 * that carries scale, alpha and the fingertip offset. The two handlers and the frame step do
 * nothing while the display is off.
 */
#include "game/input/TouchFingers.h"

#include "game/board/DragableWithRuler.h"
#include "game/board/GameState.h"
#include "game/look/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Gestures.h"
#include "engine/input/Touch.h"
#include "engine/render/Mesh.h"
#include "engine/tween/Tweens.h"

#include <vector>

namespace Solvane {

using engine::input::Finger;
using engine::input::Touch;

namespace {

// The hand's picture: the child that carries the renderers.
engine::SceneObject* PictureOf(engine::SceneObject* hand) {
    return hand && !hand->Children().empty() ? hand->Children().front() : nullptr;
}

// Writes one alpha to the renderers found under the picture, which is why HandAlpha can read it
// back from the first of them. A null hand, or one without a child, is skipped.
void SetAlpha(engine::SceneObject* hand, float a) {
    if (engine::SceneObject* p = PictureOf(hand))
        for (MeshRenderer* m : p->GetComponentsInChildren<MeshRenderer>(true)) m->material.color.a = a;
}

// A hand in picture units: the fingertip at `tip`, a finger down to the palm at the origin.
void DrawHand(engine::SceneObject& picture, engine::Vec2 tip) {
    // The alpha is 0 here and in the tip's colour, so a new hand stays unseen until Appear fades
    // it in.
    const engine::Color white{1, 1, 1, 0};
    AddMeshChild(picture, "Palm", engine::Mesh::Disc(0.2f, 32), 90, white);
    AddMeshChild(picture, "Finger", engine::Mesh::Line({0, 0}, tip, 0.1f, white, white), 91, white);
    AddMeshChild(picture, "Tip", engine::Mesh::Disc(0.06f, 20), 92, engine::Color{0.7f, 0.85f, 1, 0}).GetTransform().SetLocalPosition({tip.x, tip.y, 0});
}

} // namespace

bool TouchFingers::Shown() {
    const State* s = CurrentState();
    return s && s->ShowFingers.Value();
}

float TouchFingers::HandAlpha(const engine::SceneObject* hand) {
    // The cast only lets PictureOf take the pointer; nothing is written through it here.
    engine::SceneObject* p = PictureOf(const_cast<engine::SceneObject*>(hand));
    if (!p) return 0;
    std::vector<MeshRenderer*> r = p->GetComponentsInChildren<MeshRenderer>(true);
    return r.empty() ? 0.0f : r.front()->material.color.a;
}

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void TouchFingers::Awake() { instance = engine::Ref<TouchFingers>(this); }

void TouchFingers::Start() {
    // The picture's scale is applied on top of the tip, so it is divided out first: with the
    // defaults -0.73 / 4 = -0.1825 and 2.08 / 4 = 0.52, which scale back to Offset. Scale must not
    // be zero.
    const engine::Vec2 tip{Offset.x / Scale, Offset.y / Scale};
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject& hand = engine::SceneObject::Create(i == 0 ? "hand1" : "hand2");
        engine::SceneObject& picture = engine::SceneObject::Create("picture", &hand);
        (void)picture.SetParent(&hand, false);  // a new child: never refused
        // Hand 1's fingertip lies on its object's origin.
        if (i == 0) picture.GetTransform().SetLocalPosition(Offset * -1.0f);
        picture.GetTransform().SetLocalScale(HandScale());
        DrawHand(picture, tip);
        (i == 0 ? handGO1 : handGO2) = engine::Ref<engine::SceneObject>(&hand);
    }
    // The callbacks capture this object, so both ids are kept for OnDestroy to unsubscribe with.
    downSub_ = Touch::OnFingerDown.Subscribe([this](Finger& f) { FingerDown(f); });
    upSub_ = Touch::OnFingerUp.Subscribe([this](Finger& f) { FingerUp(f); });
}

void TouchFingers::OnDestroy() {
    Touch::OnFingerDown.Unsubscribe(downSub_);
    Touch::OnFingerUp.Unsubscribe(upSub_);
    for (engine::Tween* t : {&fade1_, &fade2_, &grow1_, &grow2_}) t->Kill();
    // Cleared only while it still points here, so an instance that has since taken it over in its
    // own Awake keeps it.
    if (instance.Raw() == this) instance.Reset();
}

// ---------------------------------------------------------------------------------------------
// Hands appearing and going
// ---------------------------------------------------------------------------------------------

void TouchFingers::Appear(engine::SceneObject* hand) {
    engine::SceneObject* picture = PictureOf(hand);
    if (!picture) return;
    const bool first = hand == handGO1.Get();
    engine::Tween& fade = first ? fade1_ : fade2_;
    engine::Tween& grow = first ? grow1_ : grow2_;
    // Running animations of this hand end first; otherwise an unfinished Vanish and the new Appear
    // would both write its alpha and scale.
    fade.Kill();
    grow.Kill();
    // The callbacks hold references and test them, because the hand can be destroyed before its
    // animation ends.
    engine::Ref<engine::SceneObject> h(hand), p(picture);
    SetAlpha(hand, 0);
    fade = engine::Tweens::Float(0, 1, AnimDuration, [h](float a) { SetAlpha(h.Get(), a); });
    // With the defaults the picture starts at 4 * 1.1 = 4.4 and shrinks to 4.
    picture->GetTransform().SetLocalScale(HandScale() * AnimScale);
    grow = engine::Tweens::To([p] { return p.Get() ? p.Get()->GetTransform().LocalScale() : engine::Vec3{}; },
                              [p](engine::Vec3 s) {
                                  if (engine::SceneObject* o = p.Get()) o->GetTransform().SetLocalScale(s);
                              },
                              HandScale(), AnimDuration);
    // Update multiplies each turn onto the rotation, so a returning hand must drop what its last
    // use left behind.
    hand->GetTransform().SetRotation(engine::Quat::Identity());
}

void TouchFingers::Vanish(engine::SceneObject* hand) {
    engine::SceneObject* picture = PictureOf(hand);
    if (!picture) return;
    const bool first = hand == handGO1.Get();
    engine::Tween& fade = first ? fade1_ : fade2_;
    engine::Tween& grow = first ? grow1_ : grow2_;
    fade.Kill();
    grow.Kill();
    engine::Ref<engine::SceneObject> h(hand), p(picture);
    // Starts from the alpha reached so far: a tap that lifts when the fade-in is at 0.4 fades from
    // 0.4 to 0, without a flash to full.
    fade = engine::Tweens::Float(HandAlpha(hand), 0, AnimDuration, [h](float a) { SetAlpha(h.Get(), a); });
    picture->GetTransform().SetLocalScale(HandScale());
    grow = engine::Tweens::To([p] { return p.Get() ? p.Get()->GetTransform().LocalScale() : engine::Vec3{}; },
                              [p](engine::Vec3 s) {
                                  if (engine::SceneObject* o = p.Get()) o->GetTransform().SetLocalScale(s);
                              },
                              HandScale() * AnimScale, AnimDuration);
}

void TouchFingers::FingerDown(Finger& finger) {
    if (!Shown()) return;
    if (!f1) {
        f1 = &finger;
        Appear(handGO1.Get());
    } else if (!f2) {
        f2 = &finger;
        Appear(handGO2.Get());
    }
}

// Owners are matched by the address of the Finger, so a finger that got no hand falls through both
// cases.
void TouchFingers::FingerUp(Finger& finger) {
    if (!Shown()) return;
    if (&finger == f1) {
        Vanish(handGO1.Get());
        f1 = nullptr;
    } else if (&finger == f2) {
        Vanish(handGO2.Get());
        f2 = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

void TouchFingers::Update() {
    if (!Shown()) return;
    engine::SceneObject* hand1 = handGO1.Get();
    engine::SceneObject* hand2 = handGO2.Get();
    if (!hand1 || !hand2) return;
    const std::vector<Finger*>& fingers = Touch::Fingers();
    if (UIMode && !fingers.empty())
        if (auto at = DragableWithRuler::GetPosOnPlane(*fingers.front())) hand1->GetTransform().SetPosition(*at);
    // A playback's piece wins over the selected one. With neither, the frame ends here and no hand
    // is turned.
    engine::SceneObject* target = simGoMove.Get();
    if (!target)
        if (DragableWithRuler* selected = DragableWithRuler::lastSelected.Get()) target = &selected->Owner();
    if (!target) return;
    hand1->GetTransform().SetPosition(target->GetTransform().Position());
    engine::SceneObject* rotating = simGoRotate.Get();
    // Also guards the fingers[1] access below: without a playback turn, two fingers are needed.
    if (!rotating && fingers.size() < 2) return;
    if (!rotating)
        if (auto at = DragableWithRuler::GetPosOnPlane(*fingers[1])) hand2->GetTransform().SetPosition(*at);
    float d = 0;
    if (rotating) {
        const engine::Quat now = rotating->GetTransform().Rotation();
        // The difference may jump at the wrap of the angle, which does no harm: from 359 to 1
        // degrees it is -358, the same rotation as 2.
        d = now.EulerAngles().z - simPrevFrameRotation.EulerAngles().z;
        simPrevFrameRotation = now;
    } else {
        d = engine::input::Gesture::TwistDegrees(fingers);
    }
    for (engine::SceneObject* h : {hand1, hand2})
        h->GetTransform().SetLocalRotation(h->GetTransform().LocalRotation() * engine::Quat::Euler(0, 0, d));
}

// ---------------------------------------------------------------------------------------------
// Playback
// ---------------------------------------------------------------------------------------------

void TouchFingers::SimStartAction(engine::SceneObject& go, bool moveAction, float recEnd, bool fromRotateAction) {
    // The playback's fingers are made once and kept, because f1 and f2 hold their addresses and
    // SimEndAction must pass the same ones to FingerUp.
    if (!simF1_) {
        simF1_ = std::make_unique<Finger>();
        simF1_->simulated = true;
    }
    if (!simF2_) {
        simF2_ = std::make_unique<Finger>();
        simF2_->simulated = true;
    }
    if (moveAction) {
        simGoMove = engine::Ref<engine::SceneObject>(&go);
        // Frees hand 1 whoever holds it, so that FingerDown below gives it to the simulated finger
        // and not hand 2.
        f1 = nullptr;
        moveHandRecEnd = recEnd;
        moveHandTiedToRotateHand = fromRotateAction;
        FingerDown(*simF1_);
        return;
    }
    f2 = nullptr;
    // A turn also holds the piece with hand 1. This must come before the FingerDown for simF2_,
    // which would otherwise find hand 1 free and take it.
    SimStartAction(go, true, recEnd, true);
    simGoRotate = engine::Ref<engine::SceneObject>(&go);
    // The baseline for Update, so its first step covers only the turn made since this call.
    simPrevFrameRotation = go.GetTransform().Rotation();
    if (engine::SceneObject* hand2 = handGO2.Get()) {
        // The hand's origin goes on the piece and only the picture is moved out, so turning the
        // hand swings the picture around the piece. The hand is placed first because moving it
        // later would carry the picture along.
        hand2->GetTransform().SetPosition(go.GetTransform().Position());
        hand2->GetTransform().SetRotation(engine::Quat::Identity());
        if (engine::SceneObject* picture = PictureOf(hand2)) {
            const engine::Vec3 at = go.GetTransform().Position();
            // Points from the piece to the world origin, or straight down when the piece is at the
            // origin, where dividing by the length would fail. With the defaults a piece at (30,
            // 0, 0) gives (-1, 0, 0), a fingertip at (15, 0, 0) and a picture at (15.73, -2.08,
            // 0).
            const engine::Vec3 towardsOrigin = at.Length() > 1e-6f ? at * (-1.0f / at.Length()) : engine::Vec3{0, -1, 0};
            picture->GetTransform().SetPosition(at + towardsOrigin * SimHandDistance - Offset);
        }
    }
    FingerDown(*simF2_);
}

void TouchFingers::SimEndAction(engine::SceneObject& go, bool moveAction, float recEnd) {
    (void)go;
    if (moveAction) {
        // If a move ending at 3 is followed by one ending at 5 before it is over, the end call
        // with 3 returns here and the call with 5 lets go.
        if (recEnd < moveHandRecEnd) return;  // a later move of the same hand keeps it
        simGoMove.Reset();
        if (simF1_) FingerUp(*simF1_);
        return;
    }
    simGoRotate.Reset();
    // Set only while the turn's own move holds hand 1. A separate move started since then has
    // cleared it, and hand 1 is left to that move.
    if (moveHandTiedToRotateHand) {
        moveHandTiedToRotateHand = false;
        SimEndAction(go, true, recEnd);
    }
    if (simF2_) FingerUp(*simF2_);
}

} // namespace Solvane
