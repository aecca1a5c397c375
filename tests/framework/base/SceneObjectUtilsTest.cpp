// Scene helpers: clone, temporary switches, component queries, deferred clearing and the two
// small components.
#include "framework/base/SceneObjectUtils.h"

#include "tests/framework/base/BaseSceneFixture.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

using namespace Zantic::Zanlib;
using engine::Vec3;

namespace {

// Exercises the scene helpers on the fixture's world, whose engine is stepped by hand. Helpers
// that act at once are checked straight after the call, while deferred clearing and the follower's
// movement are checked after a step. Marker and Other are registered by name in SetUp, which gives
// Clone a registered field to copy and the queries a component type to look for.
class Marker : public engine::Component {
public:
    int value = 0;
};
class Other : public engine::Component {};

class SceneObjectUtilsTest : public basetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        RegisterSceneHelperComponents();
        // The registry is one shared instance and SetUp runs before each test, so the name is
        // looked up first to avoid registering it twice.
        if (!engine::ComponentRegistry::Instance().IsRegistered("HelperMarker"))
            engine::ComponentRegistry::Instance().Register<Marker>("HelperMarker").Field("value", &Marker::value);
        if (!engine::ComponentRegistry::Instance().IsRegistered("HelperOther"))
            engine::ComponentRegistry::Instance().Register<Other>("HelperOther");
    }
};

// Compares each component within 1e-4, because world positions are computed in floats through the
// parent's transform.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneObjectUtilsTest, CloneKeepsParentWorldPoseAndLocalScale) {
    auto& parent = World().CreateObject("Parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    auto& src = World().CreateObject("Src", &parent);
    // Under a parent at x = 10 with scale 2, local (1, 2, 0) is world (12, 4, 0). The clone has to
    // end up there too.
    src.GetTransform().SetLocalPosition({1, 2, 0});
    src.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    src.AddComponent<Other>();
    Marker& m = src.AddComponent<Marker>();
    m.value = 7;

    Marker& copy = Clone(m);
    EXPECT_NE(&copy, &m);
    EXPECT_EQ(copy.value, 7);
    EXPECT_EQ(copy.Owner().Parent(), &parent);
    ExpectNear(copy.GetTransform().Position(), src.GetTransform().Position());
    // The local scale is checked, 0.5, and not the world scale of 1 that results from the parent's
    // factor of 2.
    ExpectNear(copy.GetTransform().LocalScale(), {0.5f, 0.5f, 1});
}

TEST_F(SceneObjectUtilsTest, TemporarySwitchesSetTheFixedOppositeOnceDisposed) {
    auto& obj = World().CreateObject("Obj");
    {
        UndoableAction undo = TemporaryDeactivate(obj);
        EXPECT_FALSE(obj.ActiveSelf());
        undo.Dispose();
        EXPECT_TRUE(obj.ActiveSelf());
        // Switching the object off by hand makes a repeated undo visible: if the second Dispose
        // ran it again, the object would come back on.
        obj.SetActive(false);
        undo.Dispose();
        EXPECT_FALSE(obj.ActiveSelf()) << "a second disposal changes nothing";
    }
    {
        // Already inactive: the undo still activates it.
        UndoableAction undo = TemporaryDeactivate(obj);
        undo.Dispose();
        EXPECT_TRUE(obj.ActiveSelf());
    }
    Other& c = obj.AddComponent<Other>();
    // Given a component, the helper switches the object that owns it. The object is already active
    // here, yet disposal turns it off: the undo applies the fixed opposite and does not restore
    // the earlier state.
    UndoableAction on = TemporaryActivate(c);
    EXPECT_TRUE(obj.ActiveSelf());
    on.Dispose();
    EXPECT_FALSE(obj.ActiveSelf());
}

TEST_F(SceneObjectUtilsTest, UndoAfterTheObjectIsGoneIsSkipped) {
    auto& obj = World().CreateObject("Obj");
    UndoableAction undo = TemporaryDeactivate(obj);
    // From here on the reference obj dangles and must not be used; the undo has to notice the
    // destruction by itself.
    World().DestroyImmediate(&obj);
    EXPECT_NO_THROW(undo.Dispose());
}

TEST_F(SceneObjectUtilsTest, ComponentQueriesAndDestroyedRefs) {
    auto& root = World().CreateObject("Root");
    auto& child = World().CreateObject("Child", &root);
    child.AddComponent<Marker>();
    EXPECT_FALSE(HasComponent<Marker>(root));
    EXPECT_TRUE(HasComponent<Marker>(child));
    EXPECT_TRUE(HasComponentInChildren<Marker>(root));
    child.SetActive(false);
    EXPECT_FALSE(HasComponentInChildren<Marker>(root)) << "inactive descendants do not count";

    engine::Ref<engine::SceneObject> unset;
    engine::Ref<engine::SceneObject> ref(&child);
    // A reference that was never set does not count as destroyed; one whose object existed and
    // went away does.
    EXPECT_FALSE(IsDestroyed(unset));
    EXPECT_FALSE(IsDestroyed(ref));
    World().DestroyImmediate(&child);
    EXPECT_TRUE(IsDestroyed(ref));
}

TEST_F(SceneObjectUtilsTest, ClearChildrenIsDeferredWhilePlaying) {
    auto& list = World().CreateObject("List");
    std::vector<engine::Ref<engine::SceneObject>> refs;
    for (int i = 0; i < 3; ++i) refs.emplace_back(&World().CreateObject("Item", &list));
    // ClearChildren chooses between deferred and immediate removal by play mode, so the test is
    // meaningful only while this holds.
    ASSERT_TRUE(engine::Application::IsPlaying());
    ClearChildren(list);
    EXPECT_EQ(list.ChildCount(), 3u) << "removed at the end of the frame";
    engine_->Step();
    EXPECT_EQ(list.ChildCount(), 0u);
    for (auto& r : refs) EXPECT_TRUE(r.IsDestroyed());
}

TEST_F(SceneObjectUtilsTest, ClearChildrenOutsidePlayIsImmediate) {
    auto& list = World().CreateObject("List");
    for (int i = 0; i < 3; ++i) World().CreateObject("Item", &list);
    engine::Application::SetPlaying(false);
    ClearChildren(list);
    // Play mode is application-wide state, so it is switched back right after the call and not
    // left off for whatever runs next.
    engine::Application::SetPlaying(true);
    EXPECT_EQ(list.ChildCount(), 0u);
}

TEST_F(SceneObjectUtilsTest, FollowObjectCopiesPositionNotRotation) {
    auto& target = World().CreateObject("Target");
    target.GetTransform().SetPosition({3, 4, 0});
    target.GetTransform().SetLocalEulerAngles({0, 0, 90});
    auto& follower = World().CreateObject("Follower");
    auto& f = follower.AddComponent<FollowObject>();
    // A step without a target must leave the follower at the origin and must not fail.
    engine_->Step();
    ExpectNear(follower.GetTransform().Position(), {0, 0, 0});
    f.target = engine::Ref<engine::SceneObject>(&target);
    engine_->Step();
    ExpectNear(follower.GetTransform().Position(), {3, 4, 0});
    // The target is turned by 90 degrees, so an angle of zero shows that only its position was
    // copied.
    ExpectNear(follower.GetTransform().LocalEulerAngles(), {0, 0, 0});
}

TEST_F(SceneObjectUtilsTest, ObjectActivatorSwitchesByTag) {
    auto& a = World().CreateObject("A");
    auto& b = World().CreateObject("B");
    a.SetActive(false);
    b.SetActive(false);
    auto& act = World().CreateObject("Activator").AddComponent<ObjectActivator>();
    act.activatorTag = "Player";
    act.objects = {engine::Ref<engine::SceneObject>(&a), engine::Ref<engine::SceneObject>(&b)};
    auto& stranger = World().CreateObject("Stranger");
    auto& player = World().CreateObject("Player");
    player.SetTag("Player");

    // The trigger handlers are called directly, without physics, so just the tag and the exit flag
    // decide the outcome.
    act.OnTriggerEnter2D(stranger);
    EXPECT_FALSE(a.ActiveSelf());
    act.OnTriggerEnter2D(player);
    EXPECT_TRUE(a.ActiveSelf() && b.ActiveSelf());
    act.OnTriggerExit2D(player);
    EXPECT_TRUE(a.ActiveSelf()) << "stays on without deactivateOnExit";
    act.deactivateOnExit = true;
    // With the exit flag on, an object carrying another tag still must not switch anything off.
    act.OnTriggerExit2D(stranger);
    EXPECT_TRUE(a.ActiveSelf());
    act.OnTriggerExit2D(player);
    // The negated "or" holds only when both objects are off, so the whole list has to be switched.
    EXPECT_FALSE(a.ActiveSelf() || b.ActiveSelf());
}

} // namespace
