// Switches, doors and light groups in a level scene, on a manual clock at 60 frames per second:
// a beam filling a switch opens its door and the door closes when the beam goes; an inverse
// switch does the opposite; a light group follows its switch and takes the palette by position.
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/board/Switches.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {

class SwitchesFixture : public LookFixture {
protected:
    // Loads the shipped scene, with `edit` applied to its document first.
    void Load(const std::function<void(engine::Json&)>& edit = nullptr) {
        auto file = DefaultTemplatesFolder().parent_path() / "scenes" / "pieces_switch_door.json";
        engine::Json doc = engine::SceneLoader::ReadJsonFile(file);
        if (edit) edit(doc);
        engine::SceneLoader::LoadSceneJson(doc, engine::LoadSceneMode::Additive, file.string());
        Step();
    }
    engine::SceneObject& Obj(const std::string& path) {
        engine::SceneObject* o = engine::World::Current().FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <typename T> T& Comp(const std::string& path) { return *Obj(path).GetComponent<T>(); }
    float LeafScale() { return Obj("/Door/Hinge").GetTransform().LocalScale().x; }
    Door& TheDoor() { return Comp<Door>("/Door"); }
    void SetDoorBeam(bool on) { Comp<LightSource>("/DoorSource").Active = on; LightSource::SetDirty(); }
    // Steps until `done` or `maxFrames`; the frames it took, or -1.
    int StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 1; i <= maxFrames; ++i) {
            Step();
            if (done()) return i;
        }
        return -1;
    }
    static void SetField(engine::Json& doc, const std::string& obj, const std::string& type,
                         const std::string& field, engine::Json value) {
        for (auto& o : doc["objects"])
            if (o["name"] == obj)
                for (auto& c : o["components"])
                    if (c["type"] == type) c["fields"][field] = value;
    }
};

TEST_F(SwitchesFixture, NormalSwitchOpensItsDoorWhileLitAndClosesItWhenTheBeamGoes) {
    Load();
    LightCollector& lc = Comp<LightCollector>("/DoorSwitch");
    // The beam reaches the switch from the first frame; it fills in about a second.
    EXPECT_FALSE(TheDoor().Active());
    StopSounds();
    int filled = StepUntil([&] { return lc.State == LightCollectorState::Complete; }, 180);
    ASSERT_GT(filled, 0) << "the beam never filled the switch";
    EXPECT_TRUE(TheDoor().Active());
    EXPECT_TRUE(Playing("switch_on"));
    EXPECT_TRUE(Playing("door_opening"));
    // The leaf folds to x scale 0 over the open duration (1 s).
    int opened = StepUntil([&] { return TheDoor().Settled(); }, 120);
    EXPECT_NEAR(opened, 60, 2);
    EXPECT_FLOAT_EQ(LeafScale(), 0);

    // The first loss of energy closes it, long before the switch is empty.
    StopSounds();
    SetDoorBeam(false);
    int dipped = StepUntil([&] { return !TheDoor().Active(); }, 10);
    EXPECT_GT(dipped, 0);
    EXPECT_NE(lc.State, LightCollectorState::Empty);
    EXPECT_TRUE(Playing("switch_off"));
    EXPECT_TRUE(Playing("door_closing"));
    EXPECT_GT(StepUntil([&] { return TheDoor().Settled(); }, 120), 0);
    EXPECT_FLOAT_EQ(LeafScale(), 1);
}

TEST_F(SwitchesFixture, TableOfSwitchKindsOnTheManualClock) {
    // Door state after each phase: at load, once lit to full, after the beam goes (a few
    // frames), after the switch has emptied.
    struct Row { bool inverse; bool atLoad, lit, dip, emptied; };
    const Row rows[] = {
        {false, false, true, false, false},
        {true, true, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.inverse ? "inverse" : "normal");
        Load([&](engine::Json& doc) {
            SetField(doc, "DoorSwitch", "Switch", "Inverse", r.inverse);
            SetField(doc, "DoorSource", "LightSource", "Active", false);
        });
        LightCollector& lc = Comp<LightCollector>("/DoorSwitch");
        EXPECT_EQ(TheDoor().Active(), r.atLoad);
        SetDoorBeam(true);
        // An inverse switch turns its door off as soon as light starts filling it.
        if (r.inverse) {
            EXPECT_GT(StepUntil([&] { return lc.State == LightCollectorState::Increasing; }, 10), 0);
            EXPECT_FALSE(TheDoor().Active());
        }
        EXPECT_GT(StepUntil([&] { return lc.State == LightCollectorState::Complete; }, 180), 0);
        EXPECT_EQ(TheDoor().Active(), r.lit);
        SetDoorBeam(false);
        Step(3);
        EXPECT_EQ(lc.State, LightCollectorState::Decreasing);
        EXPECT_EQ(TheDoor().Active(), r.dip);
        EXPECT_GT(StepUntil([&] { return lc.State == LightCollectorState::Empty; }, 180), 0);
        EXPECT_EQ(TheDoor().Active(), r.emptied);
        engine::Destroy(&Obj("/Door"));
        for (const char* n : {"DoorSource", "DoorSwitch", "GroupSource", "GroupSwitch", "Group"})
            engine::Destroy(&Obj(std::string("/") + n));
        Step();
    }
}

TEST_F(SwitchesFixture, LightGroupFollowsItsSwitchAndTakesThePaletteByPosition) {
    Load([](engine::Json& doc) { SetField(doc, "GroupSource", "LightSource", "Active", false); });
    const char* names[] = {"/Group/A", "/Group/B", "/Group/C", "/Group/D"};
    // Coloured sources by index (red, -, yellow, green); the white one stays white.
    EXPECT_EQ(Comp<LightSource>(names[0]).ColorID, ColorID::Red);
    EXPECT_TRUE(Comp<LightSource>(names[1]).IsWhite);
    EXPECT_EQ(Comp<LightSource>(names[2]).ColorID, ColorID::Yellow);
    EXPECT_EQ(Comp<LightSource>(names[3]).ColorID, ColorID::Green);
    for (const char* n : names) EXPECT_FALSE(Comp<LightSource>(n).Active) << n << " starts off";

    LightCollector& lc = Comp<LightCollector>("/GroupSwitch");
    Comp<LightSource>("/GroupSource").Active = true;
    LightSource::SetDirty();
    EXPECT_GT(StepUntil([&] { return lc.State == LightCollectorState::Complete; }, 180), 0);
    for (const char* n : names) EXPECT_TRUE(Comp<LightSource>(n).Active) << n;

    Comp<LightSource>("/GroupSource").Active = false;
    LightSource::SetDirty();
    EXPECT_GT(StepUntil([&] { return !Comp<LightSource>(names[0]).Active; }, 10), 0);
    for (const char* n : names) EXPECT_FALSE(Comp<LightSource>(n).Active) << n;
}

TEST_F(SwitchesFixture, SwitchWithoutAKnownTargetChangesNothing) {
    Load([](engine::Json& doc) { SetField(doc, "DoorSwitch", "Switch", "Target", "DoorSource"); });
    // The source is a known kind: driven off at creation.
    EXPECT_FALSE(Comp<LightSource>("/DoorSource").Active);
    engine::SceneObject& plain = engine::SceneObject::Create("Plain");
    Switch& sw = Comp<Switch>("/DoorSwitch");
    sw.Target = &plain;
    bool doorBefore = TheDoor().Active();
    sw.SetTargetState(true);
    EXPECT_EQ(TheDoor().Active(), doorBefore);
    EXPECT_FALSE(Comp<LightSource>("/DoorSource").Active);
}

} // namespace
} // namespace Solvane::test
