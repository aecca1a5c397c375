// What a light source does where its beam strikes: sparks on walls, pins and mirrors (from
// the spark template, reused per object, following the beam), the contact notice once per
// lighting, the light-origin effect, the beam colour on effects, the refraction index at a
// point, the dirty frame, and the portal's colour effect.
#include "tests/game/level/TraceFixture.h"
#include "tests/game/board/AllocationCounter.h"

#include "game/board/Collider2D.h"
#include "game/board/EffectTemplates.h"
#include "game/board/Glass.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightSource.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"

#include <cmath>

namespace Solvane::test {
namespace {

// Puts a light source on a small board and checks what its trace leaves on the objects it strikes.
// The fixture plugs counting and recording callbacks into the static effect and contact hooks, so
// a test can tell a reused effect from a new one. A typical test builds pieces, steps some frames
// so the source traces, changes the board or the source, then retraces and reads the source's own
// maps and sets. A change made after the first trace needs a new dirty mark, which Retrace sets
// before it steps.
class StrikeFixture : public TraceFixture {
protected:
    void SetUp() override {
        TraceFixture::SetUp();
        EffectTemplates::Spark = [this](engine::SceneObject& parent) -> engine::SceneObject* {
            // Counts creations, not strikes: a spark that is reused leaves the count as it is.
            ++made_;
            engine::SceneObject& o = engine::SceneObject::Create("Spark", &parent);
            (void)o.SetParent(&parent, false);
            o.AddComponent<engine::ParticleSystem>();
            return &o;
        };
        LightSource::OnContact = [this](engine::SceneObject& o) { contacts_.push_back(o.Name()); };
    }
    // The hooks are static and outlive the test, while their callbacks capture the fixture, so
    // they are cleared before the base tears the board down. LightOrigin is cleared here too
    // because one test sets it with a callback that refers to its own local counter.
    void TearDown() override {
        EffectTemplates::Spark = nullptr;
        EffectTemplates::LightOrigin = nullptr;
        LightSource::OnContact = nullptr;
        TraceFixture::TearDown();
    }
    // The piece must hold a light source on itself or below, since the result is dereferenced
    // without a check.
    LightSource& SourceOf(engine::SceneObject* piece) { return *piece->GetComponentInChildren<LightSource>(true); }
    // The spark effect the source keeps for an object, or null.
    engine::SceneObject* SparkOn(LightSource& ls, engine::SceneObject& struck) {
        // The map is keyed by the instance id of the object that owns the struck collider, which
        // may be a child of the piece, so every collider below it is tried. Using find keeps the
        // lookup from adding an entry, which matters to tests that expect an empty map.
        for (Collider2D* c : struck.GetComponentsInChildren<Collider2D>(true)) {
            auto it = ls.goPeMap.find(c->Owner().InstanceId());
            if (it != ls.goPeMap.end()) return it->second.Get();
        }
        return nullptr;
    }
    // Three frames by default, because a mark still counts as dirty after two steps and no longer
    // after the third.
    void Retrace(int frames = 3) {
        LightSource::SetDirty();
        Step(frames);
    }
    int made_ = 0;
    std::vector<std::string> contacts_;
};

// A beam along +x onto a tall wall whose left face stands at x = 2.75.
const std::vector<Piece> kBeamOnWall{{"light_source", 0, 0, 270}, {"wall", 3, 0, 0, 0.5f, 3}};

TEST_F(StrikeFixture, SparksWhereTheBeamStrikesAWallFacingTheSurfaceNormal) {
    // The turn of 270 degrees takes the beam's up direction (0, 1) to (-sin 270, cos 270) = (1,
    // 0), straight at the wall.
    auto pieces = Build(kBeamOnWall);
    Step(3);
    LightSource& ls = SourceOf(pieces[0]);
    engine::SceneObject* fx = SparkOn(ls, *pieces[1]);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(made_, 1);
    EXPECT_TRUE(fx->ActiveSelf());
    auto* ps = fx->GetComponent<engine::ParticleSystem>();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->startColor, ls.Color);  // coloured like the beam
    const engine::Vec3 at = fx->GetTransform().Position();
    EXPECT_NEAR(at.x, 2.75f, 1e-3f);
    EXPECT_NEAR(at.y, 0, 1e-3f);
    EXPECT_NEAR(at.z, 0, 1e-6f);
    const engine::Vec3 facing = fx->GetTransform().Rotation() * engine::Vec3::Forward();
    EXPECT_NEAR(facing.x, -1, 1e-3f);  // back toward the source, along the face's normal
    EXPECT_NEAR(facing.z, 0, 1e-3f);
    Retrace(6);
    EXPECT_EQ(made_, 1);  // kept and reused across traces
}

// A lit spark is moved, not restarted: tracing a board whose beam strikes walls and a mirror
// allocates nothing once the sparks exist.
TEST_F(StrikeFixture, AWarmedUpTraceWithSparksAllocatesNothing) {
    // The mirror turns the beam up or down, onto one of the walls.
    auto pieces = Build({{"light_source", 0, 0, 270}, {"mirror", 3, 0, 45}, {"wall", 3, 3, 0, 3, 0.5f},
                         {"wall", 3, -3, 0, 3, 0.5f}});
    Step(3);
    LightSource& ls = SourceOf(pieces[0]);
    ASSERT_NE(SparkOn(ls, *pieces[1]), nullptr);
    // Either wall will do, as the test does not fix which way the mirror sends the beam.
    ASSERT_TRUE(SparkOn(ls, *pieces[2]) || SparkOn(ls, *pieces[3]));
    const int made = made_;
    // The trace is called by hand here, so each round first does the per-frame clearing. Only the
    // second round must be free of allocations; the first may still grow buffers.
    for (int64_t frame : {3000, 3001}) {
        (void)Lines2::FirstInFrame(frame);
        LightSource::ClearRecords(engine_->GetWorld(), frame);
        ls.objectsHitByLightThisFrame.clear();  // what an update clears before its trace
        // Counting starts after the clearing, so only the trace itself is measured.
        AllocationCounter counter;
        ls.Trace();
        if (frame == 3001) {
            EXPECT_EQ(counter.Count(), 0u);
        }
    }
    EXPECT_EQ(made_, made);
    // The mirror and the one wall behind it.
    EXPECT_EQ(ls.objectsHitByLightThisFrame.size(), 2u);
}

TEST_F(StrikeFixture, SparksOnPinsAndMirrorsButNotOnOrbsOrClearGlass) {
    struct Case { const char* code; bool sparks; };
    const Case cases[] = {{"pin", true}, {"mirror", true}, {"orb", false}, {"glass_rectangle", false}};
    for (const Case& c : cases) {
        engine::SceneObject& board = *root_;
        // All cases share one fixture, so the previous board is removed and a frame stepped before
        // the next is built.
        for (engine::SceneObject* child : board.Children()) engine::Destroy(child);
        Step();
        made_ = 0;
        auto pieces = Build({{"light_source", 0, 0, 270}, {c.code, 3, 0}});
        Step(3);
        EXPECT_EQ(SparkOn(SourceOf(pieces[0]), *pieces[1]) != nullptr, c.sparks) << c.code;
    }
}

TEST_F(StrikeFixture, NoSparksWhenSwitchedOffTooWeakOrWithoutTemplate) {
    GameConf().vis_sparks = false;
    auto pieces = Build(kBeamOnWall);
    Step(3);
    EXPECT_TRUE(SourceOf(pieces[0]).goPeMap.empty());
    GameConf().vis_sparks = true;
    SourceOf(pieces[0]).SourceIntensity = 0.39f;  // below minSparksIntensity (0.4)
    Retrace();
    EXPECT_EQ(made_, 0);
    // The limit is inclusive: 0.39 makes no spark, 0.4 does.
    SourceOf(pieces[0]).SourceIntensity = 0.4f;
    Retrace();
    EXPECT_EQ(made_, 1);
    EffectTemplates::Spark = nullptr;
    // A new source and wall on their own row at y = 5, because the first source already keeps a
    // spark and its map would not be empty.
    auto more = Build({{"light_source", 0, 5, 270}, {"wall", 3, 5, 0, 0.5f, 1}});
    Step(3);
    EXPECT_TRUE(SourceOf(more[0]).goPeMap.empty());
}

TEST_F(StrikeFixture, SparksGoDarkWhenTheBeamLeavesAndComeBackOnTheSameEffect) {
    auto pieces = Build(kBeamOnWall);
    Step(3);
    LightSource& ls = SourceOf(pieces[0]);
    engine::SceneObject* fx = SparkOn(ls, *pieces[1]);
    ASSERT_NE(fx, nullptr);
    // The wall is 3 high, so at y = 10 it spans 8.5 to 11.5 and the beam at y = 0 misses it.
    pieces[1]->GetTransform().SetPosition({3, 10, 0});  // out of the beam
    Retrace();
    EXPECT_FALSE(fx->ActiveSelf());
    pieces[1]->GetTransform().SetPosition({3, 0, 0});
    Retrace();
    EXPECT_TRUE(fx->ActiveSelf());
    EXPECT_EQ(SparkOn(ls, *pieces[1]), fx);
    EXPECT_EQ(made_, 1);
}

TEST_F(StrikeFixture, AnInactiveSourceDestroysItsSparks) {
    auto pieces = Build(kBeamOnWall);
    Step(3);
    LightSource& ls = SourceOf(pieces[0]);
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    engine::Ref<engine::SceneObject> fx(SparkOn(ls, *pieces[1]));
    ASSERT_TRUE(fx);
    ls.Active = false;
    Retrace(2);
    EXPECT_TRUE(ls.goPeMap.empty());
    EXPECT_FALSE(fx);
}

TEST_F(StrikeFixture, ContactOnceWhenAnObjectIsFirstLitAndAgainAfterItWentDark) {
    auto pieces = Build(kBeamOnWall);
    Step(3);
    Retrace(6);
    ASSERT_EQ(contacts_.size(), 1u);
    pieces[1]->GetTransform().SetPosition({3, 10, 0});
    // The retrace with the wall away is what lets it go dark; without it the wall would count as
    // lit throughout and bring no second contact.
    Retrace();
    pieces[1]->GetTransform().SetPosition({3, 0, 0});
    Retrace();
    EXPECT_EQ(contacts_.size(), 2u);
    LightSource& ls = SourceOf(pieces[0]);
    EXPECT_EQ(ls.objectsHitByLightPerpetual.size(), 1u);
    EXPECT_EQ(ls.objectsHitByLightThisFrame, ls.objectsHitByLightPerpetual);
}

TEST_F(StrikeFixture, LightOriginEffectAtTheOriginInTheBeamColourUnlessAnOriginIsGiven) {
    int origins = 0;
    EffectTemplates::LightOrigin = [&](engine::SceneObject& parent) -> engine::SceneObject* {
        ++origins;
        engine::SceneObject& o = engine::SceneObject::Create("OriginFx", &parent);
        (void)o.SetParent(&parent, false);
        o.AddComponent<engine::ParticleSystem>();
        return &o;
    };
    auto pieces = Build({{"light_source", 1, 2, 270, 0, 0, 5}});
    Step();
    ASSERT_EQ(origins, 1);
    LightSource& ls = SourceOf(pieces[0]);
    engine::SceneObject* fx = ls.Owner().FindChild("OriginFx");
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->GetComponent<engine::ParticleSystem>(), nullptr);
    EXPECT_NEAR(fx->GetTransform().Position().x, 1, 1e-4f);
    EXPECT_EQ(fx->GetComponent<engine::ParticleSystem>()->startColor, ls.Color);
    EXPECT_TRUE(fx->GetComponent<engine::ParticleSystem>()->IsPlaying());

    engine::SceneObject& given = engine::SceneObject::Create("Src", root_);
    LightSource& withOrigin = given.AddComponent<LightSource>();
    // Set before the next step, so the source already has its origin when it first runs. The count
    // staying at 1 also shows that the first source makes no second effect.
    withOrigin.Origin = engine::Ref<engine::SceneObject>(&given);
    Step();
    EXPECT_EQ(origins, 1);
}

TEST_F(StrikeFixture, SetPEColorColoursTheEffectAndItsParts) {
    auto pieces = Build({{"light_source", 0, 0, 0, 0, 0, 4}});
    Step();
    engine::SceneObject& fx = engine::SceneObject::Create("Fx", root_);
    auto& a = fx.AddComponent<engine::ParticleSystem>();
    // This system sits on a child object, so the colour has to reach below the effect's root.
    auto& b = engine::SceneObject::Create("Part", &fx).AddComponent<engine::ParticleSystem>();
    SourceOf(pieces[0]).SetPEColor(fx);
    EXPECT_EQ(a.startColor, SourceOf(pieces[0]).Color);
    EXPECT_EQ(b.startColor, SourceOf(pieces[0]).Color);
}

TEST_F(StrikeFixture, RefractionIndexAtAPointInsideAGlassBody) {
    auto pieces = Build({{"light_source", 0, 5, 0, 0, 0, 3}, {"glass_circle", 2, 0}});
    // The glass's body on "GlassBody": a solid circle under the glass.
    engine::SceneObject& body = engine::SceneObject::Create("Body", pieces[1]);
    ASSERT_TRUE(body.SetLayerByName("GlassBody"));
    auto& c = body.AddComponent<Collider2D>();
    c.Kind = ColliderKind::Circle;
    c.Radius = 0.5f;
    Step();
    // Brings the physics scene up to date with the new body before the point queries.
    PhysicsScene::SyncTransforms();
    LightSource& green = SourceOf(pieces[0]);
    const Glass& g = *pieces[1]->GetComponent<Glass>();
    // The point is about 0.22 from the centre at (2, 0), inside the body; (4, 0) below lies
    // outside and gives the index of air.
    EXPECT_FLOAT_EQ(green.GetRefractionIndexAt({2.1f, 0.2f}), g.GetRefractionIndexForColor(green.Color));
    // A fixed number as well, so an error shared by both calls above would still show.
    EXPECT_NEAR(green.GetRefractionIndexAt({2.1f, 0.2f}), 1.53646f, 1e-4f);
    EXPECT_FLOAT_EQ(green.GetRefractionIndexAt({4, 0}), green.Air_n);
}

TEST_F(StrikeFixture, DirtyFrameIsTheFrameOfTheLastMark) {
    Step(4);
    LightSource::SetDirty();
    EXPECT_EQ(LightSource::dirty_frame, engine::Time::FrameCount());
    const int64_t marked = LightSource::dirty_frame;
    Step(2);
    EXPECT_TRUE(LightSource::IsDirty());
    Step(1);
    EXPECT_FALSE(LightSource::IsDirty());
    // Running out of the dirty window leaves the recorded frame untouched.
    EXPECT_EQ(LightSource::dirty_frame, marked);
}

TEST_F(StrikeFixture, APortalShowsOnlyTheEffectOfItsColour) {
    engine::SceneObject& o = engine::SceneObject::Create("Portal", root_);
    Portal& p = o.AddComponent<Portal>();
    // The order fixes the indices checked below: gold is 0 and red is 4.
    engine::Ref<engine::SceneObject>* slots[] = {&p.GoldVFX, &p.PurpleVFX, &p.BlueVFX, &p.GreenVFX, &p.RedVFX};
    std::vector<engine::SceneObject*> fx;
    for (auto* slot : slots) {
        fx.push_back(&engine::SceneObject::Create("VFX", &o));
        *slot = engine::Ref<engine::SceneObject>(fx.back());
    }
    p.Color = PortalColor::Red;
    p.ShowColorEffect();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fx[size_t(i)]->ActiveSelf(), i == 4) << i;
    // The second colour shows that the effect lit before is switched off, not just the new one
    // switched on.
    p.Color = PortalColor::Gold;
    p.ShowColorEffect();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fx[size_t(i)]->ActiveSelf(), i == 0) << i;
}

} // namespace
} // namespace Solvane::test
