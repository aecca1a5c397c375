// Hierarchy: look-ups, world poses, re-parenting, copies under a rotated and scaled parent, layers.
#include "tests/engine/core/CoreTestSupport.h"

#include "engine/core/Layers.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace coretest;

namespace {

class HierarchyTest : public CoreTest {};

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
// Compares the angle between the two and not their components, because q and -q describe the same
// rotation.
void ExpectSameRotation(Quat a, Quat b) { EXPECT_LT(Angle(a, b), 0.05f); }

// A parent at (1, 2, 0), turned 90 degrees about z, scaled by 2.
SceneObject& TurnedParent() {
    auto& p = SceneObject::Create("Parent");
    p.GetTransform().SetLocalPosition({1, 2, 0});
    p.GetTransform().SetLocalEulerAngles({0, 0, 90});
    p.GetTransform().SetLocalScale({2, 2, 2});
    return p;
}

// ---- Look-ups ----

TEST_F(HierarchyTest, FindByNameAndPath) {
    auto& a = SceneObject::Create("a");
    auto& b = SceneObject::Create("b", &a);
    auto& c = SceneObject::Create("c", &b);
    auto& hidden = SceneObject::Create("hidden", &a);
    hidden.SetActive(false);
    World& w = World::Current();

    struct Case { const char* query; SceneObject* find; SceneObject* byPath; };
    // A query with a slash is a path from a root for both look-ups, so "b/c" finds nothing
    // although b has a child c. The leading slash makes no difference.
    Case cases[] = {
        {"a", &a, &a},
        {"c", &c, nullptr},            // a bare name: Find searches, a path must start at a root
        {"a/b/c", &c, &c},
        {"/a/b/c", &c, &c},
        {"a/hidden", nullptr, &hidden},  // Find skips inactive objects, paths do not
        {"hidden", nullptr, nullptr},
        {"a/x", nullptr, nullptr},
        {"b/c", nullptr, nullptr},
    };
    for (auto& k : cases) {
        EXPECT_EQ(w.Find(k.query), k.find) << k.query;
        EXPECT_EQ(w.FindByPath(k.query), k.byPath) << k.query;
    }
    // FindChild starts below the object it is called on, so the path leaves out "a" itself.
    EXPECT_EQ(a.FindChild("b/c"), &c);
    EXPECT_EQ(c.Path(), "a/b/c");
    EXPECT_TRUE(c.IsChildOf(a));
    EXPECT_FALSE(a.IsChildOf(c));
}

TEST_F(HierarchyTest, ComponentLookupsHonourActivity) {
    auto& root = SceneObject::Create("root");
    auto& off = SceneObject::Create("off", &root);
    off.SetActive(false);
    // Deep is active itself, but its parent is off, and that is enough to hide its probe from
    // look-ups that skip inactive objects.
    auto& deep = SceneObject::Create("deep", &off);
    auto& p = deep.AddComponent<Probe>("deep");
    auto& late = root.AddComponent<LateProbe>("root");

    EXPECT_EQ(root.GetComponentInChildren<EarlyProbe>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), &late);  // derived types count
    EXPECT_THAT(root.GetComponentsInChildren<Probe>(), ::testing::ElementsAre(&late));
    EXPECT_THAT(root.GetComponentsInChildren<Probe>(true), ::testing::ElementsAre(&late, &p));
    // Looking upwards from inside the inactive branch still reaches the component on the active
    // root.
    EXPECT_EQ(deep.GetComponentInParent<LateProbe>(), &late);
    EXPECT_THAT(FindObjectsOfType<Probe>(), ::testing::ElementsAre(&late));
    // The order differs from the child look-up above: there the root's component comes before
    // those of its descendants, here the probe that was added first leads.
    EXPECT_THAT(FindObjectsOfType<Probe>(true), ::testing::ElementsAre(&p, &late));
}

TEST_F(HierarchyTest, SetParentRefusesCycles) {
    auto& a = SceneObject::Create("a");
    auto& b = SceneObject::Create("b", &a);
    // A refused call returns false and leaves both links as they were. The next line covers the
    // shortest cycle, an object as its own parent.
    EXPECT_FALSE(a.SetParent(&b));
    EXPECT_FALSE(a.SetParent(&a));
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
}

// ---- Poses ----

TEST_F(HierarchyTest, WorldPoseFollowsATurnedScaledParent) {
    auto& p = TurnedParent();
    auto& c = SceneObject::Create("c", &p);
    c.GetTransform().SetLocalPosition({1, 0, 0});
    c.GetTransform().SetLocalEulerAngles({0, 0, 30});
    // The local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved by (1, 2, 0),
    // giving (1, 4, 0). The angles add up: 90 + 30 = 120.
    ExpectNear(c.GetTransform().Position(), {1, 4, 0});
    EXPECT_NEAR(c.GetTransform().EulerAngles().z, 120.0f, 1e-3f);
    ExpectNear(c.GetTransform().LossyScale(), {2, 2, 2});

    c.GetTransform().SetPosition({-3, 2, 0});
    // The same steps backwards: (-3, 2, 0) minus the parent's position is (-4, 0, 0), turned back
    // it is (0, 4, 0), and halved (0, 2, 0).
    ExpectNear(c.GetTransform().LocalPosition(), {0, 2, 0});
    ExpectNear(c.GetTransform().InverseTransformPoint(c.GetTransform().TransformPoint({0.5f, -1, 0})), {0.5f, -1, 0});
}

TEST_F(HierarchyTest, ReparentingKeepsTheWorldPoseOrTheLocalPose) {
    auto& p = TurnedParent();
    for (bool keepWorld : {true, false}) {
        auto& o = SceneObject::Create(keepWorld ? "world" : "local");
        o.GetTransform().SetLocalPosition({3, -1, 0.5f});
        o.GetTransform().SetLocalEulerAngles({0, 0, 45});
        o.GetTransform().SetLocalScale({1, 3, 1});
        // Keeping the world pose rewrites the local values, for example the scale (1, 3, 1) to
        // (0.5, 1.5, 0.5). Otherwise the local values stay and the object moves in the world. The
        // parent's scale is uniform, so the turned child is not skewed and its world scale can be
        // compared exactly.
        ASSERT_TRUE(o.SetParent(&p, keepWorld));
        if (keepWorld) {
            ExpectNear(o.GetTransform().Position(), {3, -1, 0.5f});
            EXPECT_NEAR(o.GetTransform().EulerAngles().z, 45.0f, 1e-3f);
            ExpectNear(o.GetTransform().LossyScale(), {1, 3, 1});
        } else {
            ExpectNear(o.GetTransform().LocalPosition(), {3, -1, 0.5f});
            ExpectNear(o.GetTransform().LocalScale(), {1, 3, 1});
        }
    }
}

TEST_F(HierarchyTest, InstantiateUnderATurnedScaledParentKeepingTheWorldPose) {
    auto& original = SceneObject::Create("Piece");
    original.GetTransform().SetLocalPosition({4, 5, 0});
    original.GetTransform().SetLocalEulerAngles({0, 0, 10});
    auto& handle = SceneObject::Create("Handle", &original);
    auto& e = original.AddComponent<Everything>();
    e.f = 2.5f;
    e.target = &handle;           // inside the copied tree: the copy points at its own handle
    auto& outside = SceneObject::Create("Outside");
    e.targets = {&outside};       // outside it: the copy points at the same object
    auto& p = TurnedParent();

    SceneObject& copy = Instantiate(original, &p, true);
    EXPECT_EQ(copy.Name(), "Piece(Clone)");
    EXPECT_EQ(copy.Parent(), &p);
    ExpectNear(copy.GetTransform().Position(), {4, 5, 0});
    ExpectSameRotation(copy.GetTransform().Rotation(), original.GetTransform().Rotation());
    // The parent doubles everything, so the copy needs a local scale of 0.5 to appear at its
    // original size.
    ExpectNear(copy.GetTransform().LossyScale(), {1, 1, 1});

    auto* ce = copy.GetComponent<Everything>();
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(ce->f, 2.5f);
    EXPECT_EQ(ce->target.Get(), copy.FindChild("Handle"));
    EXPECT_NE(ce->target.Get(), &handle);
    // References are redirected to the copied tree before the copy wakes, so Awake can already use
    // them.
    EXPECT_TRUE(ce->targetSetAtAwake);
    ASSERT_EQ(ce->targets.size(), 1u);
    EXPECT_EQ(ce->targets[0].Get(), &outside);

    SceneObject& local = Instantiate(original, &p, false);
    ExpectNear(local.GetTransform().LocalPosition(), {4, 5, 0});
    // Without the world pose, (4, 5, 0) counts as local: doubled to (8, 10, 0), turned to (-10, 8,
    // 0) and moved to (-9, 10, 0).
    ExpectNear(local.GetTransform().Position(), p.GetTransform().TransformPoint({4, 5, 0}));
}

TEST_F(HierarchyTest, CopyOfAnUnregisteredComponentIsRefusedByName) {
    auto& o = SceneObject::Create("Odd");
    o.AddComponent<Unregistered>();
    // Includes the component on the original. The same count after the throw shows that no partial
    // copy stays in the world.
    size_t before = World::Current().ComponentCount();
    try {
        Instantiate(o);
        FAIL() << "expected SceneError";
    } catch (const SceneError& err) {
        EXPECT_THAT(err.what(), ::testing::HasSubstr("Unregistered"));
    }
    EXPECT_EQ(World::Current().ComponentCount(), before);
}

// ---- Layers ----

TEST_F(HierarchyTest, LayersByName) {
    // Layer names are shared by the whole process, so the test resets them before it starts and
    // again at its end.
    Layers::ResetToDefaults();
    Layers::SetName(8, "Wall");
    Layers::SetName(9, "Glass");
    EXPECT_EQ(Layers::NameToLayer("Wall"), 8);
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(Layers::LayerToName(9), "Glass");
    EXPECT_EQ(Layers::LayerToName(40), "");
    // An unknown name adds no bit and does not spoil the rest: layers 8 and 9 give 256 + 512 =
    // 768.
    EXPECT_EQ(Layers::GetMask({"Wall", "Glass", "Nope"}), (1u << 8) | (1u << 9));
    auto& o = SceneObject::Create("o");
    EXPECT_TRUE(o.SetLayerByName("Glass"));
    // A failed assignment leaves the layer at 9 and does not fall back to a default.
    EXPECT_FALSE(o.SetLayerByName("Nope"));
    EXPECT_EQ(o.Layer(), 9);
    Layers::ResetToDefaults();
}

} // namespace
