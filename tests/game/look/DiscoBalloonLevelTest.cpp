// The balloon level and the disco ball under real beams on a manual clock: the level's balloons
// are seeded (the same board every run) and its disco ball drops where the pop that reaches its
// number happens, once; a disco ball throws its ring of beams in the colours that reach it and
// those beams fill orbs; the lit pieces' templates load, light and act.
#include "game/board/BallonsLevel.h"
#include "game/board/Baloon.h"
#include "game/board/DiscoBall.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/board/LitPieces.h"
#include "game/look/LitPieceLook.h"
#include "game/look/PartyLooks.h"
#include "game/look/SceneEffects.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Solvane::test {
namespace {

class DiscoFixture : public LookFixture {
protected:
    void SetUp() override {
        LookFixture::SetUp();
        Baloon::OnPop.Clear();
    }
    void TearDown() override {
        Baloon::OnPop.Clear();
        LookFixture::TearDown();
    }
    std::vector<engine::SceneObject*> Dressed(const std::vector<Piece>& pieces) {
        std::vector<engine::SceneObject*> built = Build(pieces);
        DressBoard(*root_);
        return built;
    }
    // A balloon level made in code (as a level scene would set it) under the board.
    BallonsLevel& MakeLevel(int n, int boostMin, int boostMax, int seed) {
        // The fields are read at creation, so they are set as a file sets them.
        engine::Json doc = {{"name", "Balloons"},
                            {"components",
                             {{{"type", "BallonsLevel"},
                               {"fields",
                                {{"NBalloons", n}, {"MinX", -3}, {"MaxX", 3}, {"MinY", 1}, {"MaxY", 5},
                                 {"BoostAfterMin", boostMin}, {"BoostAfterMax", boostMax}, {"Seed", seed}}}}}}};
        engine::SceneObject& made = engine::SceneLoader::InstantiateTemplateJson(doc, root_);
        return *made.GetComponent<BallonsLevel>();
    }
    static std::vector<Baloon*> BalloonsOf(BallonsLevel& level) {
        return level.Owner().GetComponentsInChildren<Baloon>(true);
    }
    // Fills a balloon's collector to the brim; it pops in that frame's update.
    void FillUp(Baloon& b) {
        LightCollector& lc = *b.Collector();
        lc.CumulativeEnergy = lc.GoalEnergy;
        LightSource::ResetDirty();
        Step();
    }
    int StepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (done()) return i;
        }
        return -1;
    }
};

// ---- Balloon level ----

TEST_F(DiscoFixture, BalloonLevelIsTheSameBoardForTheSameSeed) {
    auto board = [&](int seed) {
        BallonsLevel& level = MakeLevel(20, 10, 20, seed);
        std::vector<std::tuple<float, float, int, float>> out;
        for (Baloon* b : BalloonsOf(level)) {
            const engine::Vec3 p = b->Owner().GetTransform().LocalPosition();
            const LightCollector& lc = *b->Collector();
            out.emplace_back(p.x, p.y, static_cast<int>(lc.ColorId()), lc.IntensityToEnergyRate);
        }
        const int boost = level.boostAfter;
        engine::DestroyImmediate(&level.Owner());
        return std::pair{out, boost};
    };
    const auto [a, boostA] = board(4);
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(board(4), (std::pair{a, boostA}));
    EXPECT_NE(board(5).first, a);
    EXPECT_GE(boostA, 10);
    EXPECT_LT(boostA, 20);
    for (const auto& [x, y, color, rate] : a) {
        EXPECT_GE(x, -3);
        EXPECT_LE(x, 3);
        EXPECT_GE(y, 1);
        EXPECT_LE(y, 5);
        EXPECT_GE(color, 0);
        EXPECT_LT(color, 8);
        // The template's rate (4), up to a fifth slower.
        EXPECT_LE(rate, 4);
        EXPECT_GE(rate, 4 * 0.8f - 1e-5f);
    }
}

TEST_F(DiscoFixture, TheTwelfthPopDropsTheDiscoBallWhereThatBalloonWasAndLaterPopsDropNothing) {
    BallonsLevel& level = MakeLevel(50, 12, 13, 7);
    ASSERT_EQ(level.boostAfter, 12);
    Step();
    std::vector<Baloon*> balloons = BalloonsOf(level);
    ASSERT_EQ(balloons.size(), 50u);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i + 1);
        const engine::Vec3 at = balloons[i]->Owner().GetTransform().Position();
        engine::Ref<engine::SceneObject> b(&balloons[i]->Owner());
        FillUp(*balloons[i]);
        EXPECT_FALSE(b) << "a full balloon pops";
        EXPECT_EQ(level.pops, i + 1);
        if (i + 1 < 12) {
            EXPECT_EQ(level.DroppedDiscoBall(), nullptr);
        } else {
            engine::SceneObject* ball = level.DroppedDiscoBall();
            ASSERT_NE(ball, nullptr);
            EXPECT_EQ(engine::FindObjectsOfType<DiscoBall>().size(), 1u);
            if (i + 1 == 12) {
                EXPECT_NEAR(ball->GetTransform().Position().x, at.x, 1e-4f);
                EXPECT_NEAR(ball->GetTransform().Position().y, at.y, 1e-4f);
                // Dressed at once, and not a piece the board saves.
                EXPECT_NE(ball->GetComponent<DiscoBallLook>(), nullptr);
                EXPECT_EQ(ball->GetComponent<DragableWithRuler>(), nullptr);
            }
        }
    }
}

TEST_F(DiscoFixture, BalloonsPoppedByABeamDropADiscoBallWhoseBeamsFillAnOrb) {
    // A red beam up through two red balloons; the level drops its ball at the second pop, in the
    // beam; the ball's beams (four: up, left, down, right) reach a red orb to its right.
    BallonsLevel& level = MakeLevel(0, 2, 3, 1);
    std::vector<engine::SceneObject*> b = Dressed({{"light_source", 0, -5, 0, 0, 0, 0},
                                                  {"balloon", 0, -2, 0, 0, 0, 0},
                                                  {"balloon", 0, 0, 0, 0, 0, 0},
                                                  {"orb", 2.5f, 0, 0, 0, 0, 0}});
    LightCollector& orb = *b[3]->GetComponent<LightCollector>();
    ASSERT_GT(StepUntil([&] { return level.DroppedDiscoBall() != nullptr; }, 120), 0) << "the balloons never popped";
    EXPECT_EQ(level.pops, 2);
    DiscoBall& ball = *level.DroppedDiscoBall()->GetComponent<DiscoBall>();
    ball.NumLights = 4;
    ASSERT_GT(StepUntil([&] { return ball.DiscoPlaying(); }, 120), 0) << "the beam never filled the ball";
    EXPECT_TRUE(Playing("disco"));
    ASSERT_EQ(ball.Lights().size(), 4u);
    for (const auto& l : ball.Lights()) {
        EXPECT_TRUE(l->Active);
        EXPECT_EQ(l->ColorID, ColorID::Red);
    }
    EXPECT_GT(StepUntil([&] { return orb.IsComplete(); }, 120), 0) << "the ball's beams never filled the orb";
}

// ---- Disco ball ----

TEST_F(DiscoFixture, DiscoLightsTakeTheColoursThatReachTheBall) {
    // Sources of these colours aim at the ball: the ring's colours in order.
    struct Row { const char* what; std::vector<int> beams; std::vector<int> ring; };
    const Row rows[] = {
        {"red and blue", {0, 5}, {0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5}},
        {"blue alone", {5}, std::vector<int>(16, 5)},
        {"white", {-1}, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<Piece> pieces{{"disco_ball", 0, 0, 0, 0, 0, -2}};
        // From below and from the left.
        const Piece at[] = {{"light_source", 0, -4, 0, 0, 0, 0}, {"light_source", -3, 0, 270, 0, 0, 0}};
        for (size_t i = 0; i < r.beams.size(); ++i) {
            Piece p = at[i];
            p.color = r.beams[i];
            pieces.push_back(p);
        }
        std::vector<engine::SceneObject*> built = Dressed(pieces);
        DiscoBall& ball = *built[0]->GetComponent<DiscoBall>();
        Step(20);
        ASSERT_EQ(ball.Lights().size(), 16u);
        std::vector<int> ring;
        for (const auto& l : ball.Lights()) {
            ring.push_back(static_cast<int>(l->ColorID));
            EXPECT_FALSE(l->Active) << "dark until the ball is full";
        }
        EXPECT_EQ(ring, r.ring);
        EXPECT_TRUE(ball.OnEffect->IsPlaying());
        for (engine::SceneObject* o : built) engine::DestroyImmediate(o);
        Step();
    }
}

TEST_F(DiscoFixture, DiscoBallPlaysWhileFullAndStopsWhenEmpty) {
    std::vector<engine::SceneObject*> b = Dressed({{"disco_ball", 0, 0, 0, 0, 0, -2}, {"light_source", 0, -4, 0, 0, 0, 5}});
    DiscoBall& ball = *b[0]->GetComponent<DiscoBall>();
    DiscoBallLook& look = *b[0]->GetComponent<DiscoBallLook>();
    LightSource& source = *b[1]->GetComponent<LightSource>();
    ASSERT_GT(StepUntil([&] { return ball.DiscoPlaying(); }, 120), 0);
    EXPECT_TRUE(Playing("disco"));
    EXPECT_FLOAT_EQ(ball.ScaleDuration(), 0.5f);
    Step(10);
    EXPECT_FLOAT_EQ(look.Breath()->ScaleDuration, 0.5f);
    EXPECT_NE(ball.DiscoBallVFX->GetTransform().LocalScale().x, 1.0f) << "the ball breathes while it plays";
    // Its beams are traced: segments leave the ball's centre.
    int fromBall = 0;
    for (const LineObj& l : Lines()) fromBall += std::hypot(l.from.x, l.from.y) < 0.01f;
    EXPECT_GE(fromBall, 8);

    source.Active = false;
    LightSource::SetDirty();
    ASSERT_GT(StepUntil([&] { return ball.Collector()->State == LightCollectorState::Empty; }, 200), 0);
    EXPECT_FALSE(ball.DiscoPlaying());
    EXPECT_FALSE(Playing("disco"));
    EXPECT_FLOAT_EQ(ball.ScaleDuration(), 0);
    EXPECT_FLOAT_EQ(ball.DiscoBallVFX->GetTransform().LocalScale().x, 1.0f);
    for (const auto& l : ball.Lights()) EXPECT_FALSE(l->Active);
    EXPECT_FALSE(ball.OnEffect->IsPlaying());
}

TEST_F(DiscoFixture, MusicStopsWhenPlayStopsAndResumesWhenTheBoardIsInteractiveAgain) {
    std::vector<engine::SceneObject*> b = Dressed({{"disco_ball", 0, 0, 0, 0, 0, -2}, {"light_source", 0, -4, 0, 0, 0, 2}});
    DiscoBall& ball = *b[0]->GetComponent<DiscoBall>();
    ASSERT_GT(StepUntil([&] { return ball.DiscoPlaying(); }, 120), 0);
    GameView::IsInteractive = false;  // a pause that is no win
    Step();
    EXPECT_FALSE(ball.DiscoPlaying());
    EXPECT_FALSE(Playing("disco"));
    GameView::IsInteractive = true;
    Step();
    EXPECT_TRUE(ball.DiscoPlaying());
    EXPECT_TRUE(Playing("disco"));
    EXPECT_FLOAT_EQ(audio_->GetSound("disco")->source->Volume(), ball.Volume());
    engine::DestroyImmediate(b[0]);
    EXPECT_FALSE(Playing("disco")) << "a removed ball leaves no music behind";
}

// ---- Lit pieces ----

TEST_F(DiscoFixture, EveryLitPieceTemplateLoadsAndLights) {
    // A red beam from below on the piece: its sound when full, and what it does.
    // The level file's colour is the collector's rule, and for a powered source its beam's.
    struct Row { const char* code; int color; const char* sound; bool removesItself; };
    const Row rows[] = {
        {"light_bulb", -2, "lightbulb_on", false},
        {"candle", 0, "candle_lit", false},
        {"rocket", -2, "rocket_start", true},
        {"fireworks", 0, "firework_start", true},
        {"powered_light_source", 5, "powered_ls_on", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        std::vector<engine::SceneObject*> b = Dressed({{"light_source", 0, -5, 0, 0, 0, 0}, {r.code, 0, -1, 0, 0, 0, r.color}});
        engine::Ref<engine::SceneObject> source(b[0]), piece(b[1]);
        ASSERT_NE(piece->GetComponent<CollectorPiece>(), nullptr);
        ASSERT_NE(piece->GetComponent<LitPieceLook>(), nullptr);
        LightCollector* lc = piece->GetComponent<LightCollector>();
        PoweredLightSource* powered = piece->GetComponent<PoweredLightSource>();
        StopSounds();
        const int frames = StepUntil([&] { return !piece || lc->IsComplete(); }, 120);
        ASSERT_GT(frames, 0) << "never lit";
        EXPECT_TRUE(Playing(r.sound));
        EXPECT_EQ(!piece, r.removesItself);
        if (powered) {
            // The powered source's own beam (its colour from the level file) is on and traced.
            LightSource& target = *powered->Target;
            EXPECT_TRUE(target.Active);
            EXPECT_EQ(target.ColorID, ColorID::Blue);
            Step(2);
            bool traced = false;
            for (const LineObj& l : Lines()) traced |= l.source == &target;
            EXPECT_TRUE(traced);
        }
        if (r.removesItself) {
            // The beam runs on where the piece stood.
            Step(3);
            EXPECT_GT(Lines().back().to.y, 5);
        }
        for (engine::SceneObject* o : {source.Get(), piece.Get()})
            if (o) engine::DestroyImmediate(o);
        Step();
    }
}

} // namespace
} // namespace Solvane::test

namespace Solvane::test {
namespace {

// The headless trace of a board whose pieces remove themselves while it runs: the rocket takes
// off, the beam runs on into the orb, and the report lists only what is left.
TEST(PiecesThatLeave, TheTraceReportsTheBoardThatIsLeft) {
    engine::Log::SetEchoToStderr(false);
    const engine::Json report = TraceLevel(LevelJson({{"light_source", 0, -5, 0, 0, 0, 0},
                                                      {"rocket", 0, -1, 0, 0, 0, -2},
                                                      {"balloon", 0, 1, 0, 0, 0, 0},
                                                      {"orb", 0, 4, 0, 0, 0, 0}}),
                                           240, DefaultTemplatesFolder());
    engine::Log::SetEchoToStderr(true);
    ASSERT_EQ(report["collectors"].size(), 1u);
    EXPECT_EQ(report["collectors"][0]["uid"], "u3x");
    EXPECT_EQ(report["collectors"][0]["state"], "Complete");
}

} // namespace
} // namespace Solvane::test
