// Platforms on a manual clock at 60 frames per second: the back-and-forth along a rail with its
// ease and duration, the turn and the carried piece following both, pausing while inactive,
// a piece that may be handled dragging its platform along; and which kind a switch drives when
// its target carries several.
#include "game/board/DragableWithRuler.h"
#include "game/board/LightSource.h"
#include "game/board/Platform.h"
#include "game/board/Spawner.h"
#include "game/board/Switches.h"
#include "game/board/Track.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Solvane::test {
namespace {

class PlatformFixture : public LookFixture {
protected:
    // A rail whose bounds run x 0..10 at y -0.5..0.5 (so the reach is x 0.5..9.5, y 0), a platform
    // on it set up by `setup`, and a plain piece the platform carries.
    Platform& Make(const std::function<void(Platform&)>& setup = nullptr) {
        engine::SceneObject& rail = engine::SceneObject::Create("Rail", root_);
        rail.GetTransform().SetPosition({5, 0, 0});
        rail.SetActive(false);
        Track& t = rail.AddComponent<Track>();
        t.Size = {10, 1};
        rail.SetActive(true);
        engine::SceneObject& plate = engine::SceneObject::Create("Platform", root_);
        plate.GetTransform().SetPosition({3, 2, 0});
        Platform& p = plate.AddComponent<Platform>();
        p.Track = &t;
        if (setup) setup(p);
        piece_ = &engine::SceneObject::Create("Piece", root_);
        piece_->GetTransform().SetPosition({-2, 4, 0});
        DragableWithRuler& d = piece_->AddComponent<DragableWithRuler>();
        d.Platform = &p;
        return p;
    }
    engine::Vec3 PieceAt() const { return piece_->GetTransform().Position(); }
    float PieceZAngle() const { return piece_->GetTransform().EulerAngles().z; }

    engine::SceneObject* piece_ = nullptr;
};

TEST_F(PlatformFixture, TravelsBetweenTheRailsEndsWithItsEaseAndCarriesThePiece) {
    // x of the platform (and of the carried piece) after `t` seconds; turning off so only the
    // travel shows.
    struct Row { engine::Ease ease; float duration; float t; float x; };
    const float sine = static_cast<float>((1 - std::cos(3.14159265 * 0.25)) / 2);  // InOutSine at a quarter
    const Row rows[] = {
        {engine::Ease::InOutSine, 2, 0, 0.5f},         // starts at the lower end
        {engine::Ease::InOutSine, 2, 0.5f, 0.5f + 9 * sine},
        {engine::Ease::InOutSine, 2, 1, 5},            // halfway in half the time
        {engine::Ease::InOutSine, 2, 2, 9.5f},         // the upper end after MoveDuration
        {engine::Ease::InOutSine, 2, 3, 5},            // and back the same way
        {engine::Ease::InOutSine, 2, 4, 0.5f},         // lower end again: it loops
        {engine::Ease::InOutSine, 2, 5, 5},
        {engine::Ease::Linear, 2, 0.5f, 2.75f},
        {engine::Ease::Linear, 2, 2.5f, 7.25f},        // way back: the same curve from the upper end
        {engine::Ease::Linear, 4, 2, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(engine::EaseName(r.ease)) + " " + std::to_string(r.t));
        Platform& p = Make([&](Platform& pl) {
            pl.MoveEase = r.ease;
            pl.MoveDuration = r.duration;
            pl.RotateSpeed = 0;
        });
        // The start frame is the first sixtieth of a second under way.
        Step(std::max(1, static_cast<int>(std::lround(r.t * 60))));
        const engine::Vec3 at = p.GetTransform().Position();
        EXPECT_NEAR(at.x, r.x, 0.01f);
        EXPECT_FLOAT_EQ(at.y, 0);
        EXPECT_FLOAT_EQ(at.z, 0);
        EXPECT_NEAR(PieceAt().x, at.x, 1e-4f) << "the carried piece rides on the platform";
        EXPECT_NEAR(PieceAt().y, at.y, 1e-4f);
        engine::Destroy(&p.Owner());
        engine::Destroy(piece_);
        Step();
    }
}

TEST_F(PlatformFixture, TurnsAtItsSpeedAndGivesThePieceItsRotation) {
    Platform& p = Make([](Platform& pl) {
        pl.MoveDuration = 0;  // no travel: it stays at the lower end
        pl.RotateSpeed = 30;
    });
    Step(61);
    EXPECT_NEAR(p.GetTransform().EulerAngles().z, 30, 0.6f);
    EXPECT_NEAR(PieceZAngle(), p.GetTransform().EulerAngles().z, 1e-3f);
    EXPECT_NEAR(p.GetTransform().Position().x, 0.5f, 1e-5f);
    EXPECT_FALSE(p.IsMoving());
}

TEST_F(PlatformFixture, InactivePlatformHoldsStillAndResumesWhereItStopped) {
    Platform& p = Make();
    Step(31);  // half a second under way
    const float stoppedAt = p.GetTransform().Position().x;
    const float angle = p.GetTransform().EulerAngles().z;
    EXPECT_GT(stoppedAt, 1.0f);
    p.Active = false;
    Step();
    const float held = p.GetTransform().Position().x;
    LightSource::ResetDirty();
    Step(120);
    EXPECT_FLOAT_EQ(p.GetTransform().Position().x, held) << "the sequence is paused";
    EXPECT_NEAR(p.GetTransform().EulerAngles().z, angle, 0.2f) << "and it does not turn";
    EXPECT_FALSE(p.IsMoving());
    EXPECT_FALSE(LightSource::IsDirty()) << "a still platform leaves the light alone";
    p.Active = true;
    Step(2);
    EXPECT_TRUE(p.IsMoving());
    EXPECT_GT(p.GetTransform().Position().x, held);
    EXPECT_LT(p.GetTransform().Position().x, held + 0.3f) << "it goes on from where it stopped";
    EXPECT_TRUE(LightSource::IsDirty());
}

TEST_F(PlatformFixture, APieceItMayNotHandleRidesOnItAndAHandledOneDragsIt) {
    struct Row { bool allow; bool interactive; bool platformFollows; };
    const Row rows[] = {{false, false, false}, {true, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.allow ? "allows interaction" : "carries");
        Platform& p = Make([&](Platform& pl) {
            pl.AllowInteraction = r.allow;
            pl.MoveDuration = 0;
            pl.RotateSpeed = 0;
        });
        Step(2);
        DragableWithRuler& d = *piece_->GetComponent<DragableWithRuler>();
        EXPECT_EQ(d.IsInteractiveNow(), r.interactive);
        // The player (or a solution) puts the piece elsewhere.
        piece_->GetTransform().SetPosition({2, 3, 0});
        Step();
        if (r.platformFollows) {
            EXPECT_NEAR(p.GetTransform().Position().x, 2, 1e-5f);
            EXPECT_NEAR(PieceAt().x, 2, 1e-5f);
        } else {
            EXPECT_NEAR(PieceAt().x, 0.5f, 1e-5f) << "put back on the platform";
            EXPECT_NEAR(p.GetTransform().Position().x, 0.5f, 1e-5f);
        }
        engine::Destroy(&p.Owner());
        engine::Destroy(piece_);
        Step();
    }
}

TEST_F(PlatformFixture, WithoutARailThePieceIsPutOnThePlatformKeepingItsZ) {
    engine::SceneObject& plate = engine::SceneObject::Create("Plate", root_);
    plate.GetTransform().SetPosition({1, -2, 0});
    Platform& p = plate.AddComponent<Platform>();
    p.RotateSpeed = 0;
    engine::SceneObject& piece = engine::SceneObject::Create("Lifted", root_);
    piece.GetTransform().SetPosition({4, 4, 0.5f});
    p.Attach(&piece.GetTransform());
    Step();
    EXPECT_FLOAT_EQ(piece.GetTransform().Position().x, 1);
    EXPECT_FLOAT_EQ(piece.GetTransform().Position().y, -2);
    EXPECT_FLOAT_EQ(piece.GetTransform().Position().z, 0.5f);
    EXPECT_FALSE(p.IsMoving());
}

// A switch drives the first kind its target carries: a target with two kinds shows which wins.
TEST_F(PlatformFixture, SwitchDrivesTheFirstKindOfItsTarget) {
    enum Kind { kPlatform, kGroup, kSource, kSpawner, kDoor };
    struct Row { Kind first; Kind second; };
    const Row rows[] = {{kPlatform, kGroup}, {kGroup, kSource}, {kSource, kSpawner}, {kSpawner, kDoor}, {kDoor, kDoor}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first);
        engine::SceneObject& target = engine::SceneObject::Create("Target", root_);
        engine::SceneObject& child = engine::SceneObject::Create("Child", &target);
        LightSource& childSource = child.AddComponent<LightSource>();
        Platform* platform = nullptr;
        LightSource* source = nullptr;
        Spawner* spawner = nullptr;
        Door* door = nullptr;
        bool group = false;
        auto add = [&](Kind k) {
            if (k == kPlatform) platform = &target.AddComponent<Platform>();
            if (k == kGroup) group = (target.AddComponent<LightGroup>(), true);
            if (k == kSource && !source) source = &target.AddComponent<LightSource>();
            if (k == kSpawner) spawner = &target.AddComponent<Spawner>();
            if (k == kDoor && !door) door = &target.AddComponent<Door>();
        };
        add(r.first);
        add(r.second);
        engine::SceneObject& swObj = engine::SceneObject::Create("Switch", root_);
        swObj.SetActive(false);
        Switch& sw = swObj.AddComponent<Switch>();
        sw.Target = &target;
        swObj.SetActive(true);  // creation: a normal switch turns its target off
        auto state = [&](Kind k) {
            switch (k) {
            case kPlatform: return platform->Active;
            case kGroup: return childSource.Active;
            case kSource: return source->Active;
            case kSpawner: return spawner->Active;
            case kDoor: return door->Active();
            }
            return false;
        };
        const bool secondBefore = r.second == r.first ? false : state(r.second);
        EXPECT_FALSE(state(r.first)) << "the first kind is turned off at creation";
        sw.SetTargetState(true);
        EXPECT_TRUE(state(r.first));
        if (r.second != r.first) {
            EXPECT_EQ(state(r.second), secondBefore) << "the second kind is left alone";
        }
        engine::Destroy(&target);
        engine::Destroy(&swObj);
        Step();
    }
}

} // namespace
} // namespace Solvane::test
