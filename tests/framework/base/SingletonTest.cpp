// Singleton rules: the first instance stays, duplicates are destroyed, OnAwake and AfterAwake.
#include "framework/base/Singleton.h"

#include "tests/framework/base/BaseSceneFixture.h"

#include "engine/core/Scene.h"

using namespace Zantic::Zanlib;

namespace {

// Creates singletons in a live world and checks which instance survives and how often the hooks
// run. Awake logic runs as soon as the component is added, whereas a duplicate's object is checked
// for removal after a step. The instance reference, the OnAwake event and the awake counters are
// static per class and outlast a test, so tests zero the counters they read and clear the event
// they subscribed to.
class RunLong : public SingletonDontDestroy<RunLong> {
public:
    static inline int singletonAwakes = 0;
    int updates = 0;

protected:
    void SingletonAwake() override { ++singletonAwakes; }
    void Update() override { ++updates; }
};

class PerScene : public Singleton<PerScene> {
public:
    static inline int singletonAwakes = 0;

protected:
    void SingletonAwake() override { ++singletonAwakes; }
};

class Quiet : public SerializedSingleton<Quiet> {
public:
    static inline int singletonAwakes = 0;

protected:
    void SingletonAwake() override { ++singletonAwakes; }
};

class SingletonTest : public basetest::SceneFixture {};

TEST_F(SingletonTest, DuplicateRunLongIsDestroyedAndFirstKeepsServing) {
    RunLong::singletonAwakes = 0;
    int raised = 0;
    // The lambda captures a local by reference, so the Clear at the end is required: a later awake
    // would otherwise write to a dead variable.
    RunLong::OnAwake.Subscribe([&] { ++raised; });
    auto& first = World().CreateObject("First");
    RunLong& a = first.AddComponent<RunLong>();
    auto& second = World().CreateObject("Second");
    second.AddComponent<RunLong>();
    // Taken before the step, because the plain reference second must not be used once the
    // duplicate's object is destroyed.
    engine::Ref<engine::SceneObject> secondRef(&second);
    engine_->Step();

    EXPECT_EQ(RunLong::instance.Get(), &a);
    EXPECT_TRUE(secondRef.IsDestroyed());
    EXPECT_EQ(RunLong::singletonAwakes, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(first.GetScene(), &World().KeptScene()) << "kept across loads while playing";
    RunLong::OnAwake.Clear();
}

TEST_F(SingletonTest, PerSceneInstanceIsReplacedByTheNextScene) {
    PerScene::singletonAwakes = 0;
    engine::Scene& one = World().CreateScene("One");
    World().SetActiveScene(one);
    World().CreateObject("A").AddComponent<PerScene>();
    EXPECT_EQ(PerScene::singletonAwakes, 1);
    EXPECT_NE(World().Find("A")->GetScene(), &World().KeptScene());

    engine::Scene& two = World().CreateScene("Two");
    World().SetActiveScene(two);
    // Unloading the first scene destroys A and empties the static reference, so B becomes the new
    // instance and is not treated as a duplicate.
    World().UnloadScene(one);
    EXPECT_FALSE(PerScene::Instance);
    PerScene& b = World().CreateObject("B").AddComponent<PerScene>();
    EXPECT_EQ(PerScene::Instance.Get(), &b);
    EXPECT_EQ(PerScene::singletonAwakes, 2);
}

TEST_F(SingletonTest, AfterAwakeRunsNowOrAtCreationAndForEveryLaterInstance) {
    // A type of its own brings its own static instance and event, so other tests cannot affect
    // these counts.
    struct Before : Singleton<Before> {};
    int runs = 0;
    Before::AfterAwake([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    auto& a = World().CreateObject("A");
    a.AddComponent<Before>();
    EXPECT_EQ(runs, 1);
    Before::AfterAwake([&] { runs += 10; });
    EXPECT_EQ(runs, 11) << "an instance lives: runs at once";

    World().DestroyImmediate(&a);
    World().CreateObject("B").AddComponent<Before>();
    // 11 + 1 + 10 = 22: an action stays subscribed after it has run, even the one that ran at
    // once.
    EXPECT_EQ(runs, 22) << "both actions run again for the new instance";
    Before::OnAwake.Clear();
}

TEST_F(SingletonTest, DuplicateNeverRaisesOnAwake) {
    struct Twice : SingletonDontDestroy<Twice> {};
    int runs = 0;
    World().CreateObject("A").AddComponent<Twice>();
    // Runs at once for A, giving 1, and stays subscribed, so an OnAwake raised by the duplicate
    // would make it 2.
    Twice::AfterAwake([&] { ++runs; });
    World().CreateObject("B").AddComponent<Twice>();
    engine_->Step();
    EXPECT_EQ(runs, 1);
    Twice::OnAwake.Clear();
}

TEST_F(SingletonTest, SerializedSingletonFollowsTheSameRule) {
    Quiet::singletonAwakes = 0;
    Quiet& q = World().CreateObject("A").AddComponent<Quiet>();
    World().CreateObject("B").AddComponent<Quiet>();
    engine_->Step();
    EXPECT_EQ(Quiet::Instance.Get(), &q);
    EXPECT_EQ(Quiet::singletonAwakes, 1);
    EXPECT_EQ(World().Find("B"), nullptr);
}

} // namespace
