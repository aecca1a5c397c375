// Spawners on a manual clock at 60 frames per second, making the shipped spawned light source:
// copies at the interval from the spawn point, growing into view, carried along their up
// direction and removed far away; their beams are traced; nothing while inactive or without a
// usable template; spawned pieces cannot be handled.
#include "game/board/DragableWithRuler.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/board/Spawner.h"
#include "game/board/Track.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Solvane::test {
namespace {

class SpawnerFixture : public LookFixture {
protected:
    // A spawner at the origin whose spawn point sits one unit up, turned by `pointAngle` degrees.
    Spawner& Make(const std::function<void(Spawner&)>& setup = nullptr, float pointAngle = 0) {
        engine::SceneObject& o = engine::SceneObject::Create("Spawner", root_);
        o.SetActive(false);
        engine::SceneObject& point = engine::SceneObject::Create("SpawnPoint", &o);
        point.GetTransform().SetLocalPosition({0, 1, 0});
        point.GetTransform().SetLocalEulerAngles({0, 0, pointAngle});
        Spawner& s = o.AddComponent<Spawner>();
        s.Template = "spawned_source";
        s.SpawnPoint = &point;
        if (setup) setup(s);
        o.SetActive(true);
        return s;
    }
    // The spawned copies alive now, oldest first.
    std::vector<engine::SceneObject*> Spawned() {
        std::vector<engine::SceneObject*> out;
        for (engine::SceneObject* c : root_->Children())
            if (c->GetComponent<AutoMover>() && !c->IsDestroying()) out.push_back(c);
        return out;
    }
};

TEST_F(SpawnerFixture, SpawnsAtItsIntervalAndEachCopyGrowsMovesAndGoes) {
    Spawner& s = Make([](Spawner& sp) {
        sp.interval = 2;
        sp.velocity = 5;
        sp.ScaleDuration = 1;
    });
    // The loop looks at once: the first copy appears within the first frames.
    int frame = 0;
    while (s.SpawnedCount() == 0 && frame < 5) {
        Step();
        ++frame;
    }
    ASSERT_EQ(s.SpawnedCount(), 1);
    engine::SceneObject* first = Spawned().front();
    engine::Ref<engine::SceneObject> firstRef(first);
    EXPECT_EQ(first->Parent(), root_) << "copies live beside the spawner";
    EXPECT_LT(first->GetTransform().LocalScale().x, 0.1f) << "it starts from nothing";
    Step(30);
    const float half = first->GetTransform().LocalScale().x;
    EXPECT_GT(half, 0.2f);
    EXPECT_LT(half, 1.0f);
    Step(30);
    EXPECT_FLOAT_EQ(first->GetTransform().LocalScale().x, 1) << "grown to its own scale after ScaleDuration";
    // It moves from the frame after it appears: 60 frames at 5 units per second from (0, 1).
    EXPECT_NEAR(first->GetTransform().Position().y, 6, 1e-3f);
    EXPECT_NEAR(first->GetTransform().Position().x, 0, 1e-4f);

    // Copies every two seconds (120 frames) after the first.
    struct Row { int after; int count; };
    // 49 units from (0, 1) at 5 per second: the first is gone after 9.8 seconds (588 frames).
    const Row rows[] = {{119, 1}, {120, 2}, {239, 2}, {240, 3}, {480, 5}, {585, 5}, {590, 5}, {600, 6}, {1200, 11}};
    int at = 60;
    for (const Row& r : rows) {
        Step(r.after - at);
        at = r.after;
        EXPECT_EQ(s.SpawnedCount(), r.count) << r.after << " frames after the first copy";
        if (r.after == 585) {
            EXPECT_TRUE(firstRef) << "still within 50 units";
        }
        if (r.after == 590) {
            EXPECT_FALSE(firstRef) << "removed beyond 50 units";
        }
    }
    // The interval does not drift: the eleventh copy came at exactly 20 seconds.
    EXPECT_EQ(Spawned().size(), 11u - 6u) << "copies older than 9.8 seconds are gone";
}

TEST_F(SpawnerFixture, CopiesTravelAlongTheSpawnPointsUpAndTheirBeamsAreTraced) {
    Make([](Spawner& sp) { sp.velocity = 3; }, 90);  // up turned to the left
    Step(2);
    ASSERT_EQ(Spawned().size(), 1u);
    engine::SceneObject* copy = Spawned().front();
    EXPECT_FALSE(copy->GetComponent<DragableWithRuler>()->IsInteractiveNow()) << "a spawned piece cannot be handled";
    Step(60);
    EXPECT_NEAR(copy->GetTransform().Position().x, -3, 0.1f);
    EXPECT_NEAR(copy->GetTransform().Position().y, 1, 1e-3f);
    // The copy is a light source: its beam runs along its own direction of travel.
    bool traced = false;
    for (const LineObj& l : Lines())
        if (l.source && &l.source->Owner() == copy && l.to.x < l.from.x - 1 && std::abs(l.to.y - 1) < 1e-3f) traced = true;
    EXPECT_TRUE(traced) << "the spawned source's beam is traced";
}

TEST_F(SpawnerFixture, NothingIsSpawnedWhileInactiveOrWithoutAUsableTemplate) {
    struct Row { const char* name; bool active; float interval; const char* code; };
    const Row rows[] = {
        {"inactive", false, 2, "spawned_source"},
        {"no interval", true, 0, "spawned_source"},
        {"negative interval", true, -1, "spawned_source"},
        {"no template", true, 2, ""},
        {"unknown template", true, 2, "no_such_piece"},
        {"a path, not an item code", true, 2, "../templates/spawned_source"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Spawner& s = Make([&](Spawner& sp) {
            sp.Active = r.active;
            sp.interval = r.interval;
            sp.Template = r.code;
        });
        Step(150);
        EXPECT_EQ(s.SpawnedCount(), 0);
        EXPECT_TRUE(Spawned().empty());
        engine::Destroy(&s.Owner());
        Step();
    }
}

TEST_F(SpawnerFixture, AnInactiveSpawnerStartsWithinATenthOfASecondOfBeingActivated) {
    Spawner& s = Make([](Spawner& sp) { sp.Active = false; });
    Step(100);
    EXPECT_EQ(s.SpawnedCount(), 0);
    s.Active = true;
    int frames = 0;
    while (s.SpawnedCount() == 0 && frames < 30) {
        Step();
        ++frames;
    }
    EXPECT_EQ(s.SpawnedCount(), 1);
    EXPECT_LE(frames, 7) << "it looks again every 0.1 seconds";
    // Turned off again, it stops making copies.
    s.Active = false;
    Step(300);
    EXPECT_EQ(s.SpawnedCount(), 1);
}

// A board with the moving pieces is written as it was laid out: each piece once with its pose and
// colour, the spawner's copies left out (it makes them again), and it reads back the same.
TEST_F(SpawnerFixture, BoardWithMovingPiecesIsWrittenWithoutTheSpawnersCopies) {
    std::vector<engine::SceneObject*> built = Build({{"spawner", -2, -5}, {"platform", 1, 1, 30}, {"track", 0, 3},
                                                     {"switch", 2, -2, 0, 0, 0, 3}, {"door_lit", -1, 2, 90, 0, 0, 5},
                                                     {"door", 1, 4}});
    Step(250);
    ASSERT_GE(Spawned().size(), 2u);
    std::vector<engine::SceneObject*> onBoard;
    for (engine::SceneObject* c : root_->Children())
        if (c->GetComponent<DragableWithRuler>()) onBoard.push_back(c);
    const std::string text = serializer_->SerializeCurrentLevel(onBoard, nullptr);
    const LevelData written = ParseLevelFile(text, false);
    ASSERT_EQ(written.items.size(), built.size()) << text;
    const char* codes[] = {"spawner", "platform", "track", "switch", "door_lit", "door"};
    for (size_t i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(codes[i]);
        EXPECT_EQ(written.items[i].id, codes[i]);
        EXPECT_NEAR(written.items[i].world_x, built[i]->GetTransform().Position().x, 1e-4f);
    }
    EXPECT_EQ(written.items[3].color_id, std::optional<int>(3));
    EXPECT_EQ(written.items[4].color_id, std::optional<int>(5));
    EXPECT_FALSE(written.items[0].color_id.has_value()) << "a spawner has no colour";
    engine::SceneObject& again = engine::SceneObject::Create("Again");
    std::vector<engine::SceneObject*> read = serializer_->Deserialize(text, &again, false, false);
    ASSERT_EQ(read.size(), built.size());
    EXPECT_EQ(read[3]->GetComponent<LightCollector>()->ColorId(), ColorID::Green);
    EXPECT_EQ(read[4]->GetComponent<LightCollector>()->ColorId(), ColorID::Blue);
}

} // namespace
} // namespace Solvane::test
