// The tracer's inner loop: segment records as plain values with labels made when read, glass
// lists that follow nested glass, the per-trace masks and lookups, the lit-object sets, and a
// warmed-up trace that allocates nothing.
#include "tests/game/board/AllocationCounter.h"
#include "tests/game/level/TraceFixture.h"

#include "game/board/Collider2D.h"
#include "game/board/Glass.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <type_traits>

namespace Solvane::test {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A segment is plain values: copying it copies no heap memory.
static_assert(std::is_trivially_copyable_v<LineObj>);

using TraceLoopTest = TraceFixture;

TEST_F(TraceLoopTest, LabelsAreMadeWhenReadAndReadAsBefore) {
    // Straight through the rectangle at normal incidence: in air, inside, in air again.
    Build({{"light_source", 0, -2, 0}, {"glass_rectangle", 0, 0, 90}});
    Step();
    ASSERT_EQ(Lines().size(), 3u);
    // 1 - R = 0.9557 inside, (1 - R)^2 = 0.9133 out again.
    const std::string expected[] = {"1.00 in-air:True", "0.96 in-air:False", "0.91 in-air:True"};
    for (size_t i = 0; i < 3; ++i) {
        const LineObj& l = Lines()[i];
        EXPECT_EQ(l.Conduit, expected[i]);  // compares as text
        EXPECT_EQ(l.Conduit.Text(), expected[i]);
        EXPECT_EQ(static_cast<std::string>(l.Conduit), expected[i]);
        std::ostringstream out;
        out << l.Conduit;
        EXPECT_EQ(out.str(), expected[i]);
        EXPECT_EQ(l.Conduit.inAir, l.InAir);
        EXPECT_EQ(l.Conduit.intensity, l.intensity);
    }
}

TEST_F(TraceLoopTest, LeavingAnInnerGlassTakesTheOuterGlassIndex) {
    // A rectangle inside a large circle of the same glass, both upright; the beam rises at 30
    // degrees from the left. Entering the circle it bends; meeting the rectangle from inside the
    // circle it sees the same index on both faces, so it goes straight through (no reflection,
    // no bend). Were the rectangle's exit taken as into air, the beam would bend there.
    Build({{"light_source", -4, -2.0f, -60, 0, 0, 0}, {"glass_circle", 0, 0, 0, 8, 8}, {"glass_rectangle", 0, 0, 0}});
    Step();
    ASSERT_GE(Lines().size(), 4u);
    auto angle = [&](size_t i) {
        const engine::Vec3 d = Lines()[i].to - Lines()[i].from;
        return std::atan2(d.y, d.x) / kDeg;
    };
    EXPECT_FALSE(Lines()[1].InAir);  // inside the circle, up to the rectangle
    EXPECT_TRUE(Lines()[2].InAir);   // the in-air flag flips per refraction (inside both)
    EXPECT_FALSE(Lines()[3].InAir);  // out of the rectangle, still in the circle
    EXPECT_NEAR(angle(2), angle(1), 1e-3);
    EXPECT_NEAR(angle(3), angle(1), 1e-3);
    EXPECT_FLOAT_EQ(Lines()[2].intensity, Lines()[1].intensity);  // equal indices: nothing reflected
    EXPECT_FLOAT_EQ(Lines()[3].intensity, Lines()[1].intensity);
    // Out of the circle the beam is in air again and bent by the circle's face.
    EXPECT_TRUE(Lines()[4].InAir);
    EXPECT_GT(std::fabs(angle(4) - angle(3)), 1);
}

TEST_F(TraceLoopTest, AGlassListHandedToTheOuterCastIsRead) {
    // Starting inside the rectangle (as its glass list says): the first face met is an exit.
    auto pieces = Build({{"glass_rectangle", 0, 0, 90}, {"light_source", 0, -5, 0}});
    Step();
    Glass* g = pieces[0]->GetComponent<Glass>();
    LightSource* source = pieces[1]->GetComponent<LightSource>();
    (void)Lines2::FirstInFrame(1000);
    source->CastRayAndDrawLine({0, 0, 0}, {0, 1}, source->defaultEpsilon, 0, 1, false, g->GetRefractionIndexForColor(source->Color),
                               {g}, false, nullptr);
    ASSERT_GE(Lines().size(), 2u);
    EXPECT_NEAR(Lines()[0].to.y, 0.165f, 1e-4f);
    EXPECT_TRUE(Lines()[1].InAir);  // out into air
    EXPECT_GT(Lines()[1].to.y, 50);
}

TEST_F(TraceLoopTest, RecolouringBetweenTracesChangesWhatTheBeamSees) {
    // A red beam passes the green pass-through orb and ends on the red orb behind it; recoloured
    // green, the same source ends on the green orb.
    auto pieces = Build({{"light_source", 0, 0, 0, 0, 0, 0}, {"orb", 0, 3, 0, 0, 0, 3}, {"orb", 0, 6, 0, 0, 0, 0}});
    auto* green = pieces[1]->GetComponent<LightCollector>();
    green->WrongColorPassThrough = true;
    green->ApplyColorId(ColorID::Green);  // onto the layer "Orb3"
    Step();
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NEAR(Lines()[0].to.y, 5.5f, 1e-4f);
    pieces[0]->GetComponent<LightSource>()->ApplyColorId(ColorID::Green);
    LightSource::SetDirty();
    Step();
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NEAR(Lines()[0].to.y, 2.5f, 1e-4f);
    EXPECT_EQ(Lines()[0].colorId, 3);
}

// Sources share their layer masks by colour and pass-through rule: three sources in one frame,
// each over its own column of a green pass-through orb and a red orb behind it. A red beam
// passes the green orb unless its source sees every orb; a green beam stops on it.
TEST_F(TraceLoopTest, SourcesOfOtherColoursAndRulesKeepTheirOwnMasks) {
    std::vector<Piece> board;
    for (int column = 0; column < 3; ++column) {
        const float x = 2.0f * float(column);
        board.push_back({"light_source", x, 0, 0, 0, 0, column == 1 ? 3 : 0});
        board.push_back({"orb", x, 3, 0, 0, 0, 3});
        board.push_back({"orb", x, 6, 0, 0, 0, 0});
    }
    auto pieces = Build(board);
    LightSource* sources[3];
    for (int column = 0; column < 3; ++column) {
        sources[column] = pieces[size_t(3 * column)]->GetComponent<LightSource>();
        auto* green = pieces[size_t(3 * column + 1)]->GetComponent<LightCollector>();
        green->WrongColorPassThrough = true;
        green->ApplyColorId(ColorID::Green);
    }
    auto ends = [&] {
        std::vector<float> y;
        for (LightSource* s : sources)
            for (const LineObj& l : Lines())
                if (l.source == s) y.push_back(l.to.y);
        return y;
    };
    struct Case {
        const char* name;
        bool firstPassesWrongOrbs;
        std::vector<float> ends;  // of the red, green and red source's one segment
    };
    const Case cases[] = {
        {"both red sources pass other colours", true, {5.5f, 2.5f, 5.5f}},
        {"the first red source sees every orb", false, {2.5f, 2.5f, 5.5f}},
        {"and passes them again", true, {5.5f, 2.5f, 5.5f}},
    };
    for (const Case& c : cases) {
        sources[0]->PassThroughWrongOrb = c.firstPassesWrongOrbs;
        LightSource::SetDirty();
        Step();
        const std::vector<float> got = ends();
        ASSERT_EQ(got.size(), 3u) << c.name;
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.ends[i], 1e-4f) << c.name << ", source " << i;
    }
}

// The glass index follows the beam's colour from one trace to the next: recoloured green the
// beam bends more in the rectangle, and red again it leaves exactly where it first did.
TEST_F(TraceLoopTest, RecolouringBetweenTracesChangesTheGlassIndex) {
    auto pieces = Build({{"light_source", -2, -1, -60, 0, 0, 0}, {"glass_rectangle", 0, 0, 0}});
    LightSource* source = pieces[0]->GetComponent<LightSource>();
    auto exitY = [&](ColorID colour) {
        source->ApplyColorId(colour);
        LightSource::SetDirty();
        Step();
        EXPECT_EQ(Lines().size(), 3u);
        return Lines().size() > 1 ? Lines()[1].to.y : 0.0f;
    };
    const float red = exitY(ColorID::Red);
    const float green = exitY(ColorID::Green);
    EXPECT_LT(green, red - 1e-4f);  // green bends more
    EXPECT_EQ(exitY(ColorID::Red), red);
    EXPECT_EQ(exitY(ColorID::Green), green);
}

// Whatever colour a source traces first, even one no palette holds, its beam takes that colour's
// index (nothing is assumed of a colour not yet traced).
TEST_F(TraceLoopTest, AnyFirstColourTakesItsOwnGlassIndex) {
    for (const engine::Color odd : {engine::Color{-1, -1, -1, -1}, engine::Color{0, 0, 0, 0}, engine::Color{0, 1, 0, 1}}) {
        auto pieces = Build({{"light_source", -2, -1, -60, 0, 0, 0}, {"glass_rectangle", 0, 0, 0}});
        LightSource* source = pieces[0]->GetComponent<LightSource>();
        source->Active = false;
        Step();  // started, not traced
        source->Color = odd;
        source->Active = true;
        LightSource::SetDirty();
        Step();
        ASSERT_EQ(Lines().size(), 3u);
        const double index = pieces[1]->GetComponent<Glass>()->GetRefractionIndexForColor(odd);
        const double entryY = -1 + 1.835 * std::tan(30 * kDeg);
        const double thetaR = std::asin(std::sin(30 * kDeg) / index);
        EXPECT_NEAR(Lines()[1].to.y, entryY + 0.33 * std::tan(thetaR), 1e-4) << odd.r << " " << odd.g;
        for (engine::SceneObject* p : pieces) engine::DestroyImmediate(p);
    }
}

// Each source's last line is the last segment it drew, whatever the others drew after it, and
// it stays when the next frame starts a new list; a source that does not list its segments
// keeps its last one all the same.
TEST_F(TraceLoopTest, TheLastLineIsTheLastSegmentEachSourceDrew) {
    auto pieces = Build({{"light_source", -2, -1, -60, 0, 0, 0}, {"glass_rectangle", 0, 0, 0},
                         {"light_source", 4, 0, 0, 0, 0, 3}, {"light_source", 6, -5, 90, 0, 0, 5}});
    LightSource* sources[] = {pieces[0]->GetComponent<LightSource>(), pieces[2]->GetComponent<LightSource>(),
                              pieces[3]->GetComponent<LightSource>()};
    sources[2]->ShowLines = false;
    Step();
    auto same = [](const LineObj& a, const LineObj& b) {
        return a.from == b.from && a.to == b.to && a.intensity == b.intensity && a.InAir == b.InAir &&
               a.source == b.source && a.colorId == b.colorId && a.color == b.color;
    };
    std::vector<LineObj> last;
    for (LightSource* s : sources) {
        const LineObj* mine = nullptr;
        for (const LineObj& l : Lines())
            if (l.source == s) mine = &l;
        if (s->ShowLines) {
            ASSERT_NE(mine, nullptr);
            EXPECT_TRUE(same(s->LastLine(), *mine)) << s->Owner().Name();
        }
        last.push_back(s->LastLine());
    }
    ASSERT_EQ(Lines().size(), 4u);  // three through the rectangle, one straight up; none of the third
    EXPECT_NEAR(last[0].to.x - last[0].from.x, 100 * std::cos(30 * kDeg), 1e-3);  // out of the glass
    EXPECT_NEAR(last[1].to.y, 100, 1e-3);
    EXPECT_EQ(last[2].source, sources[2]);  // drawn, not listed: 100 to the left
    EXPECT_NEAR(last[2].to.x, -94, 1e-3);
    EXPECT_NEAR(last[2].to.y, -5, 1e-3);
    (void)Lines2::FirstInFrame(5000);  // the next frame's list, before anything traces
    ASSERT_TRUE(Lines().empty());
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(same(sources[i]->LastLine(), last[i])) << i;
    // A segment drawn by hand is the last line too, and what DrawLine returns.
    const LineObj& drawn = sources[1]->DrawLine({1, 2, 0}, {3, 4, 0}, false, 0.5f);
    EXPECT_EQ(drawn.to, (engine::Vec3{3, 4, 0}));
    EXPECT_TRUE(same(sources[1]->LastLine(), drawn));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(same(Lines()[0], drawn));
}

TEST_F(TraceLoopTest, ContactOnlyWhenAnObjectIsNewlyLit) {
    auto pieces = Build({{"light_source", 0, 0, 0, 0, 0, 0}, {"orb", 0, 3, 0, 0, 0, 0}, {"wall", 0, 1.5f, 0}});
    engine::SceneObject* wall = pieces[2];
    std::vector<std::string> contacts;
    LightSource::OnContact = [&](engine::SceneObject& o) { contacts.push_back(o.Name()); };
    wall->SetActive(false);
    Step(5);  // lit over several dirty frames: one contact
    ASSERT_EQ(contacts.size(), 1u);
    const std::string orbName = contacts[0];
    wall->SetActive(true);  // the wall shades the orb: the wall's object is newly lit
    LightSource::SetDirty();
    Step();
    ASSERT_EQ(contacts.size(), 2u);
    wall->SetActive(false);  // the orb is lit again after being dark: another contact
    LightSource::SetDirty();
    Step(3);
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[2], orbName);
    LightSource::OnContact = nullptr;
}

TEST_F(TraceLoopTest, AWarmedUpTraceAllocatesNothing) {
    {
        AllocationCounter counter;  // the counter sees allocations at all
        auto* probe = new std::vector<int>(3);
        EXPECT_EQ(counter.Count(), 2u);
        delete probe;
    }
    // Every kind of step: split and total reflection in glass, a mirror, a collector at the end,
    // several sources.
    auto pieces = Build({{"light_source", -2, -1, -60, 0, 0, 0}, {"glass_rectangle", 0, 0, 0},
                         {"light_source", 0.1f, -2, 0, 0, 0, 3}, {"glass_prism", 0, 0.3f, 0},
                         {"light_source", 0, -6, -90, 0, 0, 5}, {"mirror", 3, -6, 45}, {"orb", 2.7666f, -9, 0, 0, 0, 5},
                         {"glass_circle", -3, 4, 0, 2, 2}, {"light_source", -5, 3.5f, -90, 0, 0, -1}});
    Step(2);
    std::vector<LightSource*> sources;
    for (engine::SceneObject* p : pieces)
        if (auto* s = p->GetComponent<LightSource>()) sources.push_back(s);
    ASSERT_EQ(sources.size(), 4u);
    for (int64_t frame : {2000, 2001}) {
        (void)Lines2::FirstInFrame(frame);
        LightSource::ClearRecords(engine_->GetWorld(), frame);
        AllocationCounter counter;
        for (LightSource* s : sources) s->Trace();
        if (frame == 2001) {
            EXPECT_EQ(counter.Count(), 0u);  // the first round may still grow buffers
        }
    }
    EXPECT_GT(Lines().size(), 12u);
}

// What struck objects carry is looked up once for all sources; a change of the scene between
// two sources' traces (a tag, a parent, a component) is seen by the very next trace. Both
// sources beam along the same path: right to the mirror, down to the orb.
TEST_F(TraceLoopTest, ASceneChangeBetweenTwoSourcesIsSeenByTheSecond) {
    auto pieces = Build({{"light_source", 0, -6, -90, 0, 0, 5}, {"light_source", 0, -6, -90, 0, 0, 5},
                         {"mirror", 3, -6, 45}, {"orb", 2.7666f, -9, 0, 0, 0, 5}});
    Step(2);
    LightSource* first = pieces[0]->GetComponent<LightSource>();
    LightSource* second = pieces[1]->GetComponent<LightSource>();
    Collider2D* edge = pieces[2]->GetComponent<Glass>()->EdgeCollider();
    ASSERT_NE(edge, nullptr);
    engine::SceneObject& edgeObject = edge->Owner();
    engine::World2D& world = PhysicsScene::World();
    const std::string tag = world.Info(edge->Handle())->tag;
    LightCollector* orb = pieces[3]->GetComponent<LightCollector>();
    // One frame: the first source traces, the scene changes, the second traces; the second's
    // segments and whether it fed the orb.
    int64_t frame = 3000;
    auto traceAround = [&](const std::function<void()>& change) {
        (void)Lines2::FirstInFrame(++frame);
        LightSource::ClearRecords(engine_->GetWorld(), frame);
        first->Trace();
        change();
        second->Trace();
        size_t segments = 0;
        float end = 0;
        for (const LineObj& l : Lines())
            if (l.source == second) {
                ++segments;
                end = l.to.y;
            }
        return std::pair{segments, end};
    };
    // A beam that reaches the orb's collector runs on to its centre side (a unit past the face).
    orb->HitAtCenter = true;
    const auto [segments, intoOrb] = traceAround([] {});
    ASSERT_EQ(segments, 2u);
    EXPECT_NEAR(intoOrb, -8.5f - 1, 1e-3f);
    struct Case {
        const char* name;
        std::function<void()> change, undo;
        size_t segments;  // of the second source right after the change
        float end;        // where its last one ends (y)
    };
    const Case cases[] = {
        {"the mirror's edge tagged as a wall", [&] { (void)world.SetTag(edge->Handle(), "wall"); },
         [&] { (void)world.SetTag(edge->Handle(), tag); }, 1, -6},
        {"the mirror's edge taken off the mirror", [&] { EXPECT_TRUE(edgeObject.SetParent(nullptr)); },
         [&] { EXPECT_TRUE(edgeObject.SetParent(pieces[2])); }, 1, -6},
        {"the orb's collector destroyed", [&] { engine::DestroyImmediate(orb); }, [] {}, 2, -8.5f},
    };
    for (const Case& c : cases) {
        const auto [n, end] = traceAround(c.change);
        EXPECT_EQ(n, c.segments) << c.name;
        EXPECT_NEAR(end, c.end, 1e-2f) << c.name;
        c.undo();
        EXPECT_EQ(traceAround([] {}).first, 2u) << c.name << ", undone";
    }
}

// A source starts where its origin is now: its own move, a turn or move of a parent, and a
// return to an earlier pose each show in the very next trace.
TEST_F(TraceLoopTest, ABeamStartsWhereItsSourceIsNowAfterAnyMoveAlongItsChain) {
    auto pieces = Build({{"light_source", 0, 0, 0}});
    LightSource* source = pieces[0]->GetComponent<LightSource>();
    engine::Transform& own = pieces[0]->GetTransform();
    engine::Transform& parent = root_->GetTransform();
    // A holder on the board, five to the right: the chain grows by a level, then loses one.
    engine::SceneObject& holder = engine::SceneObject::Create("Holder");
    holder.GetTransform().SetLocalPosition({5, 0, 0});
    ASSERT_TRUE(holder.SetParent(root_, false));
    struct Case {
        const char* name;
        std::function<void()> move;
        float fromX, fromY, toX, toY;  // the beam's one segment
    };
    const Case cases[] = {
        {"in place", [] {}, 0, 0, 0, 100},
        {"the source moved", [&] { own.SetLocalPosition({2, 0, 0}); }, 2, 0, 2, 100},
        {"the same pose again", [] {}, 2, 0, 2, 100},
        {"the parent turned a quarter", [&] { parent.SetLocalRotation(engine::Quat::AngleAxis(90, {0, 0, 1})); }, 0, 2,
         -100, 2},
        {"the parent moved", [&] { parent.SetLocalPosition({0, 1, 0}); }, 0, 3, -100, 3},
        {"the source turned back a quarter", [&] { own.SetLocalRotation(engine::Quat::AngleAxis(-90, {0, 0, 1})); }, 0, 3,
         0, 103},
        {"everything as at first", [&] {
             own.SetLocalPosition({0, 0, 0});
             own.SetLocalRotation(engine::Quat::Identity());
             parent.SetLocalPosition({0, 0, 0});
             parent.SetLocalRotation(engine::Quat::Identity());
         }, 0, 0, 0, 100},
        {"the source put on the holder", [&] { EXPECT_TRUE(pieces[0]->SetParent(&holder, false)); }, 5, 0, 5, 100},
        {"the board moved up", [&] { parent.SetLocalPosition({0, 1, 0}); }, 5, 1, 5, 101},
        {"the holder taken off the board", [&] { EXPECT_TRUE(holder.SetParent(nullptr, false)); }, 5, 0, 5, 100},
    };
    int64_t frame = 4000;
    for (const Case& c : cases) {
        c.move();
        (void)Lines2::FirstInFrame(++frame);
        source->Trace();
        ASSERT_EQ(Lines().size(), 1u) << c.name;
        EXPECT_NEAR(Lines()[0].from.x, c.fromX, 1e-4f) << c.name;
        EXPECT_NEAR(Lines()[0].from.y, c.fromY, 1e-4f) << c.name;
        EXPECT_NEAR(Lines()[0].to.x, c.toX, 1e-3f) << c.name;
        EXPECT_NEAR(Lines()[0].to.y, c.toY, 1e-3f) << c.name;
    }
}

} // namespace
} // namespace Solvane::test
