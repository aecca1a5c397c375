/*
 * Plays one scripted demonstration by tweening a piece and its hand pictures. Update waits for an
 * interactive board and then calls DoStart, which stores the piece's pose, hides the hands and
 * builds the tweens for TutorialNum. The tweens reach their objects through Refs looked up at each
 * step, so an object that has gone is skipped. OnFingerDown and OnDestroy stop whatever is in the
 * tweens list, so a tween that runs on its own must be put there.
 */
#include "game/input/IntroLevel.h"

#include "game/board/BoardHost.h"
#include "game/board/GameView.h"
#include "game/board/LightSource.h"
#include "game/look/MeshRenderer.h"

#include "framework/state/LevelMapManager.h"
#include "framework/state/ZanticPrefs.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/tween/Tweens.h"

#include <string>

namespace Solvane {

namespace {

MeshRenderer* PictureOf(const engine::Ref<engine::SceneObject>& hand) {
    engine::SceneObject* h = hand.Get();
    return h ? h->GetComponentInChildren<MeshRenderer>(true) : nullptr;
}

// With no picture to be found the getter reads 0 and the setter does nothing, so the fade still
// takes its full time and the steps after it keep their timing.
engine::Tween Fade(engine::Ref<engine::SceneObject> hand, float alpha, float duration) {
    return engine::Tweens::To([hand] { MeshRenderer* m = PictureOf(hand); return m ? m->material.color.a : 0.0f; },
                              [hand](float a) {
                                  if (MeshRenderer* m = PictureOf(hand)) m->material.color.a = a;
                              },
                              alpha, duration);
}

// A tween of an object's x.
engine::Tween MoveX(engine::Ref<engine::SceneObject> o, float x, float duration) {
    return engine::Tweens::To([o] { engine::SceneObject* p = o.Get(); return p ? p->GetTransform().Position().x : 0.0f; },
                              [o](float v) {
                                  if (engine::SceneObject* p = o.Get()) {
                                      engine::Vec3 pos = p->GetTransform().Position();
                                      pos.x = v;
                                      p->GetTransform().SetPosition(pos);
                                  }
                              },
                              x, duration);
}

} // namespace

void IntroLevel::Awake() {
    auto* maps = Zantic::Zanlib::LevelMapManager::Instance;
    // The comparison is strict: with mab_default_levels at 10, level 10 still shows its
    // demonstration and level 11 does not.
    if (maps && maps->mab_active && maps->ActiveLevelID.NumInLevelSet > maps->mab_default_levels) {
        SetEnabled(false);
        return;
    }
    tweens.clear();
}

void IntroLevel::Update() {
    if (!started && GameView::IsInteractive) DoStart();
    if (makeDirty) LightSource::SetDirty();
}

void IntroLevel::OnDestroy() {
    // An id of 0 means DoStart never ran, so there is nothing to unsubscribe.
    if (downSub_) engine::input::Touch::OnFingerDown.Unsubscribe(downSub_);
    for (engine::Tween& t : tweens) t.Kill(false);
    tweens.clear();
}

void IntroLevel::DoStart() {
    started = true;
    for (engine::Ref<engine::SceneObject>* hand : {&moveHand, &rotateHand})
        if (MeshRenderer* m = PictureOf(*hand)) m->material.color.a = 0;
    // The pose has to be stored before a tween moves the piece, because OnFingerDown restores
    // exactly these values.
    if (engine::SceneObject* piece = moveObject.Get()) {
        startPos_ = piece->GetTransform().Position();
        startRot_ = piece->GetTransform().Rotation();
    }
    // The sign is turned round in TutorialMoveLens: -1 gives a target x of -10 * -1 = 10, while
    // the base class's direction 1 gives -10.
    if (TutorialNum == 3) TutorialRotate();
    else if (TutorialNum == 1 || TutorialNum == 2) TutorialMoveLens(TutorialNum == 2 ? -1 : DirectionOfFirst());
    if (TutorialNum >= 1 && TutorialNum <= 3)
        Zantic::Zanlib::ZanticPrefs::SetBool("tutorial_" + std::to_string(TutorialNum) + "_played", true);
    downSub_ = engine::input::Touch::OnFingerDown.Subscribe([this](engine::input::Finger&) { OnFingerDown(); });
}

// Slides piece and hand together to an absolute x, not by a distance. The wait ends at 0.5 s and
// the fade-in at 1.5 s; both slides then go out and back until 3.5 s, and the hand has faded by
// 4.5 s.
void IntroLevel::TutorialMoveLens(int dir) {
    makeDirty = true;
    PlaceHand();
    engine::Tween slide = MoveX(moveObject, -10.0f * float(dir), 1.0f);
    slide.SetEase(engine::Ease::InOutQuad).SetLoops(2, engine::LoopType::Yoyo);
    slide.Pause();
    // The slide is not part of the sequence: it stays paused until the fade-in completes and
    // starts it. Its own entry in the list is what lets OnFingerDown and OnDestroy stop it.
    tweens.push_back(slide);
    engine::Tween handSlide = MoveX(moveHand, -10.0f * float(dir), 1.0f);
    handSlide.SetEase(engine::Ease::InOutQuad).SetLoops(2, engine::LoopType::Yoyo);
    engine::Sequence seq = engine::Tweens::NewSequence();
    seq.AppendInterval(0.5f);
    seq.Append(Fade(moveHand, 1, 1.0f).OnComplete([slide]() mutable { slide.Play(); }));
    seq.Append(handSlide);
    seq.Append(Fade(moveHand, 0, 1.0f));
    seq.AppendCallback([this] { makeDirty = false; });
    tweens.push_back(seq);
}

void IntroLevel::TutorialRotate() {
    makeDirty = true;
    engine::Ref<engine::SceneObject> piece = moveObject;
    engine::Tween turn = engine::Tweens::RotateZ(
        [piece] { engine::SceneObject* p = piece.Get(); return p ? p->GetTransform().Rotation() : engine::Quat::Identity(); },
        [piece](engine::Quat q) {
            if (engine::SceneObject* p = piece.Get()) p->GetTransform().SetRotation(q);
        },
        -20, 1.0f);
    // Relative, so -20 is added to the piece's own angle: a piece at 30 degrees turns to 10 and
    // back.
    turn.SetRelative().SetLoops(2, engine::LoopType::Yoyo);
    engine::Sequence seq = engine::Tweens::NewSequence();
    seq.AppendInterval(0.5f);
    seq.Append(Fade(moveHand, 1, 0.5f));
    seq.Append(Fade(rotateHand, 1, 0.5f));
    seq.Append(turn);
    seq.AppendInterval(0.2f);
    seq.Append(Fade(moveHand, 0, 0.5f));
    // Joined to the fade before it, so both hands vanish together.
    seq.Join(Fade(rotateHand, 0, 0.5f));
    tweens.push_back(seq);
}

void IntroLevel::OnFingerDown() {
    // The tweens go first, so that none of them writes a pose over the one restored below.
    for (engine::Tween& t : tweens) t.Kill(false);
    tweens.clear();
    for (engine::Ref<engine::SceneObject>* hand : {&moveHand, &rotateHand})
        if (engine::SceneObject* h = hand->Get(); h && !h->IsDestroying()) engine::Destroy(h);
    // The piece goes back to where the demonstration found it.
    if (engine::SceneObject* p = moveObject.Get(); p && started) {
        p->GetTransform().SetPosition(startPos_);
        p->GetTransform().SetRotation(startRot_);
        LightSource::SetDirty();
    }
}

void IntroLevelNew::PlaceHand() {
    engine::SceneObject* hand = moveHand.Get();
    engine::SceneObject* piece = moveObject.Get();
    if (!hand || !piece) return;
    const engine::Vec3 at = piece->GetTransform().Position();
    // Only x and y come from the piece; the hand keeps its own z and with it its depth in the
    // scene.
    hand->GetTransform().SetPosition({at.x, at.y, hand->GetTransform().Position().z});
}

} // namespace Solvane
