/*
 * Shows a move or rotate demonstration on a randomly picked piece. LevelReadyForLTutorial starts a
 * delay; once it is over and the board takes touches, Update asks ChooseTutorial and runs
 * DoMoveTut or DoRotateTut. Both store the starting pose, create the hands and queue tweens, and
 * Follow keeps the hands with the piece. The tweens record each pose they write in shownPos_ and
 * shownRot_, so StillShown can tell when something else has moved the piece. TutDone ends a
 * demonstration, whether it ran out, was touched, lost its piece to another mover or met the next
 * level.
 */
#include "game/input/IntroLevelGeneric.h"

#include "game/board/BoardHost.h"
#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/board/GameView.h"
#include "game/board/LightSource.h"
#include "game/look/MeshRenderer.h"

#include "framework/base/DebugX.h"
#include "framework/state/InfraState.h"
#include "framework/state/LevelMapManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/render/Mesh.h"
#include "engine/tween/Tweens.h"

#include <cmath>
#include <random>

namespace Solvane {

namespace {

int LevelNumFlat() {
    auto* maps = Zantic::Zanlib::LevelMapManager::Instance;
    return maps ? maps->ActiveLevelID.NumFlat : 0;
}

bool AimIsGlass() { return GameConf().aim.value_or("").find("glass") != std::string::npos; }

// A fade of a hand's picture to `alpha`.
engine::Tween Fade(engine::Ref<engine::SceneObject> hand, float alpha, float duration) {
    auto picture = [hand]() -> MeshRenderer* {
        engine::SceneObject* h = hand.Get();
        return h ? h->GetComponentInChildren<MeshRenderer>(true) : nullptr;
    };
    return engine::Tweens::To([picture] { MeshRenderer* m = picture(); return m ? m->material.color.a : 0.0f; },
                              [picture](float a) {
                                  if (MeshRenderer* m = picture()) m->material.color.a = a;
                              },
                              alpha, duration);
}

} // namespace

// The two tutorial levels are the flat numbers of the levels that last showed each demonstration;
// values below 1 mean not shown yet. A demonstration returns when its own level is replayed.
// Without rotation, move 0 and rotate 0 on level 3 give Move; move 3 gives Move again on level 3
// but None on level 4. A rotate level above 0 also rules out a first Move, since that player has
// already seen the harder one.
TutorialChoice ChooseTutorial(bool levelWithRotate, int moveTutLevel, int rotateTutLevel, int levelNumFlat) {
    const bool rotateDone = rotateTutLevel > 0;
    if (!levelWithRotate)
        return ((moveTutLevel < 1 && !rotateDone) || moveTutLevel == levelNumFlat) ? TutorialChoice::Move : TutorialChoice::None;
    if (!rotateDone) return TutorialChoice::Rotate;
    if (rotateTutLevel == levelNumFlat) return TutorialChoice::Rotate;
    if (moveTutLevel == levelNumFlat) return TutorialChoice::Move;
    return TutorialChoice::None;
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

bool IntroLevelGeneric::RotateTutDone() {
    const State* s = CurrentState();
    return s && s->RotateTutLevel.Value() > 0;
}

bool IntroLevelGeneric::IsLevelWithRotate() {
    IBoardHost& host = BoardHost::Current();
    return host.IsLevelWithRotate(host.LevelNameNoCollapse());
}

engine::SceneObject* IntroLevelGeneric::GetTutTarget() {
    std::vector<engine::SceneObject*> pieces;
    for (engine::SceneObject* p : BoardHost::Current().GetAllGameElements(false))
        if (p && !p->IsDestroying()) pieces.push_back(p);
    // Must come before the draw below: the distribution's upper bound is inclusive, and size() - 1
    // would wrap round for an empty list.
    if (pieces.empty()) return nullptr;
    static std::mt19937 random{std::random_device{}()};
    return pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
}

engine::SceneObject& IntroLevelGeneric::GetHandObject() {
    engine::SceneObject& hand = engine::SceneObject::Create("TutorialHand");
    hand.GetTransform().SetLocalScale({3, 3, 3});
    // A fingertip and the finger behind it, the tip on the object's offset point from the piece.
    const engine::Vec3 tip = kHandOffset * (-1.0f / 3.0f);
    // The hand is scaled by 3, so the local offset of -kHandOffset / 3 becomes -kHandOffset in the
    // world and puts the disc at the piece's own x and y. Alpha starts at 0, leaving the hand
    // unseen until its fade.
    MeshRenderer& picture = AddMeshChild(hand, "Picture", engine::Mesh::Disc(0.09f, 24), 40, engine::Color{1, 1, 1, 0});
    picture.GetTransform().SetLocalPosition({tip.x, tip.y, 0});
    return hand;
}

float IntroLevelGeneric::HandAlpha(const engine::SceneObject& hand) {
    const MeshRenderer* m = const_cast<engine::SceneObject&>(hand).GetComponentInChildren<MeshRenderer>(true);
    return m ? m->material.color.a : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void IntroLevelGeneric::SingletonAwake() {
    tweens.clear();
    downSub_ = engine::input::Touch::OnFingerDown.Subscribe([this](engine::input::Finger&) { TutDone(false); });
}

void IntroLevelGeneric::OnDestroy() {
    // A component that is not the current instance leaves the subscription and the tweens alone.
    if (!IsInstance()) return;
    engine::input::Touch::OnFingerDown.Unsubscribe(downSub_);
    for (engine::Tween& t : tweens) t.Kill(false);
    tweens.clear();
}

void IntroLevelGeneric::LevelReadyForLTutorial() {
    if (makeDirty) TutDone(true);  // a demonstration of the previous level ends with it
    // Zero or more means armed and holds the starting time; Update sets -1 to disarm. Unscaled
    // time lets the delay run on whatever the time scale is.
    tutReady = engine::Time::UnscaledTime();
}

void IntroLevelGeneric::Update() {
    if (tutReady >= 0 && engine::Time::UnscaledTime() - tutReady >= kArmDelay) {
        auto* infra = Zantic::Zanlib::InfraState::Instance;
        // A board that takes no touches (a screen over it) keeps the arming for later.
        if (GameView::IsInteractive && !BoardHost::Current().IsGameOverScene() && !(infra && infra->RecordMode.Value())) {
            if (engine::SceneObject* target = GetTutTarget()) {
                // Disarmed only once a piece is found, so an empty board is tried again next
                // frame. A choice of None uses up the arming too.
                tutReady = -1;
                const State* s = CurrentState();
                const TutorialChoice choice = ChooseTutorial(IsLevelWithRotate(), s ? s->MoveTutLevel.Value() : -1,
                                                             s ? s->RotateTutLevel.Value() : -1, LevelNumFlat());
                if (choice == TutorialChoice::Move) DoMoveTut(*target);
                else if (choice == TutorialChoice::Rotate) DoRotateTut(*target);
            }
        }
    }
    // Something else posed the piece (a stored solution, a playback): the demonstration gives way.
    if (makeDirty && movedByOthers_) TutDone(true);
    if (makeDirty) {
        const auto& fingers = engine::input::Touch::Fingers();
        // Passes false like the finger-down handler, so a rotate demonstration goes on unless
        // tutorial_skipable3 is set.
        if (!fingers.empty() && fingers.front()->down) TutDone(false);
        LightSource::SetDirty();
    }
    Follow();
}

// Runs Follow a second time, so that a move made after this component's Update still reaches the
// hands in the same frame.
void IntroLevelGeneric::LateUpdate() { Follow(); }

// Compares the piece's pose with the last one the demonstration wrote. A mismatch sets
// movedByOthers_, which stays set until TutDone or the next demonstration clears it, so the
// setters stop writing and Update ends the show.
bool IntroLevelGeneric::StillShown(const engine::SceneObject& piece) {
    if (movedByOthers_) return false;
    const engine::Transform& t = piece.GetTransform();
    // The absolute value is needed because q and -q are the same rotation. The limit of 1 - 1e-6
    // allows a turn of about 0.16 degrees.
    const float dot = std::fabs(t.Rotation().x * shownRot_.x + t.Rotation().y * shownRot_.y + t.Rotation().z * shownRot_.z +
                                t.Rotation().w * shownRot_.w);
    if (Distance(t.Position(), shownPos_) > 1e-4f || dot < 1 - 1e-6f) movedByOthers_ = true;
    return !movedByOthers_;
}

void IntroLevelGeneric::Follow() {
    engine::SceneObject* piece = target_.Get();
    if (!piece) return;
    const engine::Transform& t = piece->GetTransform();
    if (moveTut) {
        if (engine::SceneObject* hand = moveHand.Get()) hand->GetTransform().SetPosition(t.Position() + kHandOffset);
    } else if (engine::SceneObject* pivot = rotateGO.Get()) {
        // The pivot turns by the change since the start. A wrap in the angle does no harm: going
        // from 10 to 350 gives 340, the same rotation as -20.
        pivot->GetTransform().SetRotation(engine::Quat::Euler(0, 0, t.EulerAngles().z - startZ_));
    }
}

// ---------------------------------------------------------------------------------------------
// Demonstrations
// ---------------------------------------------------------------------------------------------

void IntroLevelGeneric::DoMoveTut(engine::SceneObject& moveObject) {
    Zantic::Zanlib::DebugX::Log("DoMoveTut");
    moveTut = true;
    target_ = engine::Ref<engine::SceneObject>(&moveObject);
    startPos_ = moveObject.GetTransform().Position();
    startRot_ = moveObject.GetTransform().Rotation();
    // The shown pose must start as the piece's real one; left over from an earlier demonstration,
    // it would make the first StillShown report a foreign move.
    shownPos_ = startPos_;
    shownRot_ = startRot_;
    movedByOthers_ = false;
    engine::SceneObject& hand = GetHandObject();
    hand.GetTransform().SetPosition(startPos_ + kHandOffset);
    moveHand = engine::Ref<engine::SceneObject>(&hand);
    makeDirty = true;
    engine::Ref<engine::SceneObject> piece = target_;
    engine::Tween slide = engine::Tweens::To(
        [piece] { engine::SceneObject* p = piece.Get(); return p ? p->GetTransform().Position().x : 0.0f; },
        [this, piece](float x) {
            engine::SceneObject* p = piece.Get();
            if (!p || !StillShown(*p)) return;
            engine::Vec3 pos = p->GetTransform().Position();
            pos.x = x;
            p->GetTransform().SetPosition(pos);
            // Recorded after each write, so that the next step compares against this one.
            shownPos_ = pos;
        },
        startPos_.x + kMoveDistance, 1.0f);
    // Two loops of 1 s, out and back, fill the 2 s interval in the sequence below. The hand is
    // visible at 0.7 s, the slide ends at 2.7 s, the hand is gone at 3.2 s and TutDone follows.
    slide.SetEase(engine::Ease::InOutQuad).SetLoops(2, engine::LoopType::Yoyo);
    slide.Pause();
    tweens.push_back(slide);
    engine::Sequence seq = engine::Tweens::NewSequence();
    seq.AppendInterval(0.2f);
    seq.Append(Fade(moveHand, 1, 0.5f).OnComplete([slide]() mutable { slide.Play(); }));
    // The hand's own slide lasts as long as the piece's; the constraint keeps it on the piece.
    seq.AppendInterval(2.0f);
    seq.Append(Fade(moveHand, 0, 0.5f));
    seq.AppendCallback([this] { TutDone(true); });
    tweens.push_back(seq);
    // Saved at the start, so a demonstration cut short by a touch still counts as shown.
    if (State* s = CurrentState()) s->MoveTutLevel = LevelNumFlat();
}

void IntroLevelGeneric::DoRotateTut(engine::SceneObject& moveObject) {
    Zantic::Zanlib::DebugX::Log("DoRotateTut");
    moveTut = false;
    target_ = engine::Ref<engine::SceneObject>(&moveObject);
    startPos_ = moveObject.GetTransform().Position();
    startRot_ = moveObject.GetTransform().Rotation();
    // The baseline that Follow subtracts to find how far the pivot has to turn.
    startZ_ = moveObject.GetTransform().EulerAngles().z;
    shownPos_ = startPos_;
    shownRot_ = startRot_;
    movedByOthers_ = false;
    // Touches stay off for the whole demonstration; TutDone turns them on again under the same
    // condition.
    if (!GameConf().tutorial_skipable3) BoardHost::Current().SetInteractive(false);
    engine::SceneObject& first = GetHandObject();
    engine::SceneObject& second = GetHandObject();
    moveHand = engine::Ref<engine::SceneObject>(&first);
    engine::SceneObject& pivot = engine::SceneObject::Create("TutorialPivot");
    pivot.GetTransform().SetPosition(startPos_);
    rotateGO = engine::Ref<engine::SceneObject>(&pivot);
    // Both hands hang on a pivot placed at the piece's position, so turning the pivot carries them
    // round the piece.
    for (engine::SceneObject* h : {&first, &second}) {
        (void)h->SetParent(&pivot, false);  // both are fresh roots: the parent is always taken
        h->GetTransform().SetLocalPosition(kHandOffset);
        h->GetTransform().SetRotation(engine::Quat::Identity());
    }
    // The pivot is not turned yet, so 14 units up in the world are also 14 up in its own space.
    second.GetTransform().SetPosition(second.GetTransform().Position() + engine::Vec3{0, 14, 0});
    makeDirty = true;
    engine::Ref<engine::SceneObject> piece = target_;
    engine::Tween turn = engine::Tweens::RotateZ(
        [piece] { engine::SceneObject* p = piece.Get(); return p ? p->GetTransform().Rotation() : engine::Quat::Identity(); },
        [this, piece](engine::Quat q) {
            engine::SceneObject* p = piece.Get();
            if (!p || !StillShown(*p)) return;
            p->GetTransform().SetRotation(q);
            // Read back from the transform instead of copying q, so that an adjustment made while
            // storing it is not taken for someone else's move.
            shownRot_ = p->GetTransform().Rotation();
        },
        -20, 1.0f);
    turn.SetRelative().SetLoops(2, engine::LoopType::Yoyo);
    // With a glass aim the first hand stays at alpha 0 and only the second one is shown. The turn
    // then begins at 0.7 s instead of 1.2 s.
    const bool glass = AimIsGlass();
    engine::Ref<engine::SceneObject> firstRef(&first), secondRef(&second);
    engine::Sequence seq = engine::Tweens::NewSequence();
    seq.AppendInterval(0.2f);
    if (!glass) seq.Append(Fade(firstRef, 1, 0.5f));
    seq.Append(Fade(secondRef, 1, 0.5f));
    seq.Append(turn);
    seq.AppendInterval(0.2f);
    if (!glass) {
        seq.Append(Fade(firstRef, 0, 0.5f));
        seq.Join(Fade(secondRef, 0, 0.5f));
    } else {
        seq.Append(Fade(secondRef, 0, 0.5f));
    }
    seq.AppendCallback([this] { TutDone(true); });
    tweens.push_back(seq);
    if (State* s = CurrentState()) s->RotateTutLevel = LevelNumFlat();
}

// With done true the demonstration ends in any case; false stands for a touch, which may be
// ignored.
void IntroLevelGeneric::TutDone(bool done) {
    // Finger-down notices arrive during normal play as well; returning here keeps them from
    // reaching SetInteractive(true) when no demonstration is on.
    if (!makeDirty && tweens.empty()) return;  // nothing runs
    if (!done && !GameConf().tutorial_skipable3 && !moveTut) return;  // the rotate demonstration ignores touches
    for (engine::Tween& t : tweens) t.Kill(false);
    tweens.clear();
    // The piece goes back to where the demonstration found it, unless something else posed it.
    if (engine::SceneObject* piece = target_.Get(); piece && !movedByOthers_ && StillShown(*piece)) {
        piece->GetTransform().SetPosition(startPos_);
        piece->GetTransform().SetRotation(startRot_);
        LightSource::SetDirty();
    }
    target_.Reset();
    movedByOthers_ = false;
    if (engine::SceneObject* h = moveHand.Get(); h && !h->IsDestroying()) engine::Destroy(h);
    // The second hand has no member of its own and is reachable only as a child of this pivot.
    if (engine::SceneObject* p = rotateGO.Get(); p && !p->IsDestroying()) engine::Destroy(p);
    moveHand.Reset();
    rotateGO.Reset();
    makeDirty = false;
    if (!GameConf().tutorial_skipable3) BoardHost::Current().SetInteractive(true);
}

} // namespace Solvane
