// Collider2D and the query world: a refused collider or change is logged with its reason (the
// world map that cannot be inverted, the shape's fault), a refused pose keeps the last accepted
// one and is logged once per refusal.
#include "game/board/BoardComponents.h"
#include "game/board/Collider2D.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Solvane {
namespace {

// Gives each test its own engine and gathers in errors_ the error-level messages that start with
// "Collider2D", so a test can count refusals as well as read their text.
class Collider2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        RegisterBoardComponents();
        engine::EngineConfig config;
        config.clock = std::make_shared<engine::ManualClock>();
        config.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<engine::Engine>(config);
        // The handler captures this, so TearDown has to remove it before the fixture goes away.
        listener_ = engine::Log::AddListener([this](const std::string& message, const std::string&, engine::LogType type) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            if (type == engine::LogType::Error && message.rfind("Collider2D", 0) == 0) errors_.push_back(message);
        });
    }
    void TearDown() override {
        // Goes first, so nothing logged while the engine is torn down reaches errors_.
        engine::Log::RemoveListener(listener_);
        engine_.reset();
        engine::Log::SetEchoToStderr(true);
    }
    // A piece at (x, 0) with the given scale; the collider registers when it wakes.
    Collider2D& Piece(const char* name, float x, engine::Vec3 scale, ColliderKind kind = ColliderKind::Circle) {
        engine::SceneObject& o = engine::SceneObject::Create(name);
        // Position and scale are set before the component is added, so a zero scale is already in
        // place whenever the collider registers.
        o.GetTransform().SetLocalPosition({x, 0, 0});
        o.GetTransform().SetLocalScale(scale);
        Collider2D& c = o.AddComponent<Collider2D>();
        c.Kind = kind;
        return c;
    }
    // Pieces sit on y = 0, so a ray from x = 0 towards +x meets one placed at x = 3.
    bool HitAlongX(float from) {
        return static_cast<bool>(PhysicsScene::World().Raycast({from, 0}, {1, 0}, 100));
    }

    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::string> errors_;
    int listener_ = 0;
};

TEST_F(Collider2DTest, AZeroScaleIsLoggedAsAMapThatCannotBeInvertedNotAsABadShape) {
    Collider2D& flat = Piece("flat", 3, {0, 1, 1});
    EXPECT_FALSE(flat.Handle().IsValid());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "Collider2D on 'flat' was refused by the query world: world map cannot be inverted "
                          "(a zero or non-finite scale)");
}

TEST_F(Collider2DTest, ARefusedOutlineNamesTheShapesFault) {
    Collider2D& edge = Piece("edge", 3, {1, 1, 1}, ColliderKind::Edge);
    // A valid outline goes in first, so the NaN below is refused as a change to a registered
    // collider and not at registration.
    edge.SetPoints({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    ASSERT_TRUE(edge.Handle().IsValid());
    const float nan = std::nanf("");
    edge.SetPoints({{-1, -1}, {nan, -1}, {1, 1}});
    ASSERT_EQ(errors_.size(), 1u);
    // Only the prefix is fixed; the shape's own fault text follows it and is printed on failure.
    EXPECT_EQ(errors_[0].rfind("Collider2D on 'edge' refused its outline: unusable shape: ", 0), 0u) << errors_[0];
}

TEST_F(Collider2DTest, ARefusedPoseKeepsTheLastOneAndIsLoggedOncePerRefusal) {
    Collider2D& disc = Piece("disc", 3, {1, 1, 1});
    ASSERT_TRUE(disc.Handle().IsValid());
    PhysicsScene::SyncTransforms();
    EXPECT_TRUE(HitAlongX(0));
    disc.Owner().GetTransform().SetLocalScale({0, 1, 1});
    // Three syncs meet the same bad pose, yet one message is expected.
    for (int i = 0; i < 3; ++i) PhysicsScene::SyncTransforms();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "Collider2D on 'disc' refused its pose (the last accepted pose stays): world map cannot be "
                          "inverted (a zero or non-finite scale)");
    EXPECT_TRUE(HitAlongX(0)) << "the collider keeps its last accepted pose";
    // An accepted pose ends the first refusal, so the zero y scale below counts as a new one and
    // brings the total to two.
    disc.Owner().GetTransform().SetLocalScale({1, 1, 1});
    PhysicsScene::SyncTransforms();
    disc.Owner().GetTransform().SetLocalScale({1, 0, 1});
    PhysicsScene::SyncTransforms();
    EXPECT_EQ(errors_.size(), 2u) << "a new refusal after an accepted pose is logged again";
}

} // namespace
} // namespace Solvane
