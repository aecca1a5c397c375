// Bombs, balloons and disco balls on the game itself (the controller, its loader and its lose
// and win paths), on a manual clock: a lit bomb explodes and loses the level, then the lose
// screen shows; the stored solution wins without lighting it; a balloon level drops its disco
// ball and the ball's beams win it; a won level's disco music fades to 30 % instead of stopping.
#include "tests/game/flow/FlowFixture.h"

#include "game/board/BallonsLevel.h"
#include "game/board/Bomb.h"
#include "game/board/DiscoBall.h"

#include "framework/device/AudioSystem.h"

#include "engine/audio/AudioClip.h"

#include <map>

namespace flowtest {
namespace {

class PartyLevels : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // Sounds to hear the pieces by: the disco track loops at the shipped volume.
        engine::SceneObject& sys = engine::SceneObject::Create("Audio");
        audio_ = &sys.AddComponent<Zantic::Zanlib::AudioSystem>();
        for (const char* name : {"bomb_hot", "baloon_pop", "disco"}) {
            Zantic::Zanlib::SoundConfig s;
            s.name = name;
            s.clip = engine::MakeClip(name, 8000, 1, std::vector<float>(8000, 0.1f)).clip;
            s.loop = std::string(name) != "baloon_pop";
            s.volume = std::string(name) == "disco" ? 0.7f : 1.0f;
            audio_->sounds.push_back(s);
        }
        audio_->BuildPlayers();
    }
    // Loads a shipped level and lets two seconds pass; false when it does not load.
    bool Play(const std::string& name) {
        engine::Task<bool> load = Game().LoadLevelByName(name);
        if (!Await(load) || !load.Result()) return false;
        Step(120);
        return !Game().LevelWon() && !Game().LevelLost();
    }
    engine::AudioSource& Disco() { return *audio_->GetSound("disco")->source; }

    Zantic::Zanlib::AudioSystem* audio_ = nullptr;
};

TEST_F(PartyLevels, LightingTheBombExplodesItAndLosesTheLevel) {
    ASSERT_TRUE(Play("json:pieces_b01"));
    ASSERT_EQ(engine::FindObjectsOfType<Solvane::Bomb>().size(), 1u);
    engine::Ref<engine::SceneObject> bomb(&engine::FindObjectsOfType<Solvane::Bomb>()[0]->Owner());
    // The mirror turned into the bomb's row instead of the orb's.
    Game().ApplySolution("k=2-mirror:p=-2_1_0:r=0_0_315");
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelLost(); }, 180)) << "the bomb never exploded";
    EXPECT_FALSE(bomb) << "the bomb is gone with its explosion";
    EXPECT_FALSE(Game().IsInteractive());
    EXPECT_FALSE(Solvane::GameView::IsInteractive);
    EXPECT_EQ(Game().lose_count, 1);
    EXPECT_FALSE(audio_->GetSound("bomb_hot")->source->IsPlaying());
    // The lose screen follows after the win delay; the level is never won meanwhile.
    ASSERT_TRUE(PumpUntil([&] { return Screens().Current() == Solvane::StandInScreens::Shown::Lose; }, 200));
    EXPECT_TRUE(Game().WinLoseScreenVisible());
    EXPECT_EQ(Requests("ShowLoseScreen"), 1u);
    EXPECT_FALSE(Game().LevelWon());
}

TEST_F(PartyLevels, TheBombLevelIsWonWithoutLightingTheBomb) {
    ASSERT_TRUE(Play("json:pieces_b01"));
    std::optional<std::string> solution = Game().StoredSolutionFor("json:pieces_b01");
    ASSERT_TRUE(solution.has_value());
    Game().ApplySolution(*solution);
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelWon(); }, 300));
    EXPECT_FALSE(Game().LevelLost());
    std::vector<Solvane::Bomb*> bombs = engine::FindObjectsOfType<Solvane::Bomb>();
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0]->Collector()->State, Solvane::LightCollectorState::Empty);
}

TEST_F(PartyLevels, BalloonLevelDropsItsDiscoBallWhoseBeamsWinIt) {
    ASSERT_TRUE(Play("json:pieces_b02"));
    std::vector<Solvane::BallonsLevel*> scripts = engine::FindObjectsOfType<Solvane::BallonsLevel>();
    ASSERT_EQ(scripts.size(), 1u);
    Solvane::BallonsLevel& level = *scripts[0];
    EXPECT_EQ(level.pops, 0) << "no balloon pops before the player acts";
    EXPECT_EQ(level.DroppedDiscoBall(), nullptr);
    // The script's balloons are no pieces of the board: a saved board holds the two placed
    // balloons and the script, which makes its own again.
    std::map<std::string, int> codes;
    const nlohmann::json saved = nlohmann::json::parse(Game().SerializeCurrentLevel());
    const nlohmann::json& data = saved.contains("content") ? saved["content"]["level_data"] : saved["level_data"];
    for (const auto& item : data["items"])
        ++codes[item["id"].get<std::string>()];
    EXPECT_EQ(codes["balloon"], 2);
    EXPECT_EQ(codes["balloons_level"], 1);
    EXPECT_EQ(codes["disco_ball"], 0);
    Game().ApplySolution(*Game().StoredSolutionFor("json:pieces_b02"));
    ASSERT_TRUE(PumpUntil([&] { return level.DroppedDiscoBall() != nullptr; }, 180));
    EXPECT_EQ(level.pops, level.boostAfter);
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelWon(); }, 300));
    EXPECT_TRUE(level.DroppedDiscoBall()->GetComponent<Solvane::DiscoBall>()->Collector()->IsComplete());
}

TEST_F(PartyLevels, WinningWhileTheDiscoPlaysFadesItsMusicToThirtyPercent) {
    ASSERT_TRUE(Play("json:pieces_b03"));
    Game().ApplySolution(*Game().StoredSolutionFor("json:pieces_b03"));
    Solvane::DiscoBall& ball = *engine::FindObjectsOfType<Solvane::DiscoBall>()[0];
    ASSERT_TRUE(PumpUntil([&] { return ball.DiscoPlaying(); }, 180));
    EXPECT_TRUE(Disco().IsPlaying());
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelWon(); }, 300));
    const float volume = ball.Volume();
    EXPECT_FLOAT_EQ(volume, 0.7f);
    Step(30);
    EXPECT_TRUE(Disco().IsPlaying()) << "a win fades the music, it does not stop it";
    EXPECT_LT(Disco().Volume(), volume);
    EXPECT_GT(Disco().Volume(), volume * 0.3f);
    Step(40);
    EXPECT_NEAR(Disco().Volume(), volume * 0.3f, 1e-4f);
    EXPECT_TRUE(Disco().IsPlaying());
}

} // namespace
} // namespace flowtest
