// Life-cycle order: creation before start, script order, enable/disable, destroy, kept objects.
#include "tests/engine/core/CoreTestSupport.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace coretest;
using ::testing::ElementsAre;

namespace {

// Drives small scenes through whole frames and judges them by a shared journal of "label:Event"
// lines that the probe components write. Objects come from code, through SceneObject::Create and
// AddComponent, or from Json documents loaded by SceneLoader. Each engine_->Step() then runs one
// frame, and CountOf, LabelsOf and IndexOf query what was written. The journal keeps growing
// within a test, so a test that cares only about later events clears it first.
class LifecycleTest : public CoreTest {};

// Index of the first journal line equal to `line`, or -1.
int IndexOf(const std::string& line) {
    auto& j = Journal();
    for (size_t i = 0; i < j.size(); ++i)
        if (j[i] == line) return static_cast<int>(i);
    // -1 is smaller than every real index, so in an EXPECT_LT a missing right-hand line fails the
    // check, while a missing left-hand line shows up only through a count or label check.
    return -1;
}

// Describes an object with one component whose only field is its label: ("C1", "FirstProbe",
// "first") gives the name "C1" and one component of type "FirstProbe" labelled "first". A caller
// that wants children adds them to the returned value.
Json ProbeObject(const char* name, const char* type, const char* label) {
    return Json{{"name", name}, {"components", Json::array({Json{{"type", type}, {"fields", {{"label", label}}}}})}};
}

// ---- Script order, creation before start ----

TEST_F(LifecycleTest, LoadedSceneAwakensEverythingInScriptOrderBeforeAnyStart) {
    // C1 is nested under the third object yet must wake first, so the sort has to span the whole
    // scene and not go object by object.
    Json c = ProbeObject("C", "EarlyProbe", "early");
    c["children"] = Json::array({ProbeObject("C1", "FirstProbe", "first")});
    Json doc = {{"name", "Order"},
                {"objects", Json::array({ProbeObject("A", "Probe", "zero"), ProbeObject("B", "LastProbe", "last"), c,
                                         ProbeObject("D", "LateProbe", "late"), ProbeObject("E", "Probe", "zero2")})}};
    SceneLoader::LoadSceneJson(doc, LoadSceneMode::Single);

    // "zero" and "zero2" have the same type and so the same order; the tie keeps document order, A
    // before E. Each list covers a single event, so these two checks do not fix how Awake and
    // OnEnable interleave.
    EXPECT_THAT(LabelsOf("Awake"), ElementsAre("first", "early", "zero", "zero2", "late", "last"));
    EXPECT_THAT(LabelsOf("OnEnable"), ElementsAre("first", "early", "zero", "zero2", "late", "last"));
    EXPECT_TRUE(LabelsOf("Start").empty());

    engine_->Step();
    EXPECT_THAT(LabelsOf("Start"), ElementsAre("first", "early", "zero", "zero2", "late", "last"));
    EXPECT_THAT(LabelsOf("Update"), ElementsAre("first", "early", "zero", "zero2", "late", "last"));
    // The last component of one phase is compared with the first of the next, which shows that a
    // phase finishes for the whole scene before the next one begins.
    EXPECT_LT(IndexOf("last:Start"), IndexOf("first:Update"));
    EXPECT_LT(IndexOf("last:Update"), IndexOf("first:LateUpdate"));
    EXPECT_LT(IndexOf("last:LateUpdate"), IndexOf("first:OnEndOfFrame"));
}

// Types that declare an order but are never registered.
class UnregisteredEarly : public Probe {
public:
    // Read from the type at compile time, so a derived class that declares no order of its own
    // inherits this one: UnregisteredInherited also gives -9999.
    static constexpr int kScriptOrder = -9999;
    using Probe::Probe;
};
class UnregisteredInherited : public UnregisteredEarly {
public:
    using UnregisteredEarly::UnregisteredEarly;
};

TEST_F(LifecycleTest, ScriptOrderIsTheTypesOwnWhetherAddedInCodeOrLoadedRegisteredOrNot) {
    static_assert(ScriptOrderOf<Probe>() == ScriptOrder::Default);
    static_assert(ScriptOrderOf<UnregisteredInherited>() == -9999);
    // If the type were registered, the order seen below could have come from its registry entry
    // and the test would prove nothing.
    ASSERT_EQ(ComponentRegistry::Instance().Find<UnregisteredEarly>(), nullptr);
    World& world = World::Current();
    // Inside a batch new components wait, and EndBatch wakes them sorted. Without it each would
    // wake as soon as it was added, giving the order of these lines: late, zero, early, inherited,
    // first.
    world.BeginBatch();
    SceneObject::Create("late").AddComponent<LateProbe>("late-code");
    SceneObject::Create("zero").AddComponent<Probe>("zero-code");
    SceneObject::Create("early").AddComponent<UnregisteredEarly>("early-code");
    SceneObject::Create("inherited").AddComponent<UnregisteredInherited>("inherited-code");
    SceneObject::Create("first").AddComponent<FirstProbe>("first-code");
    world.EndBatch();
    // The two types at -9999 tie and keep the order in which they were added.
    EXPECT_THAT(LabelsOf("Awake"), ElementsAre("first-code", "early-code", "inherited-code", "zero-code", "late-code"));

    // A loaded component of a registered type gets the same order as one added in code.
    Journal().clear();
    SceneLoader::LoadSceneJson({{"name", "Mixed"}, {"objects", Json::array({ProbeObject("L", "LateProbe", "late-file")})}},
                               LoadSceneMode::Additive);
    SceneObject* loaded = World::Current().Find("L");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetComponent<LateProbe>()->GetScriptOrder(), LateProbe::kScriptOrder);
    EXPECT_EQ(ComponentRegistry::Instance().Find<LateProbe>()->scriptOrder, LateProbe::kScriptOrder);
}

TEST_F(LifecycleTest, ObjectMadeDuringUpdateAwakensAtOnceAndStartsBeforeItsFirstUpdate) {
    auto& spawner = SceneObject::Create("Spawner").AddComponent<Probe>("spawner");
    spawner.onUpdate = [](Probe& self) {
        // The frame count is 1 during the first Step, so the object is made in the middle of that
        // frame's updates.
        if (Time::FrameCount() == 1) SceneObject::Create("Spawned").AddComponent<LateProbe>("spawned");
        self.onUpdate = nullptr;
    };
    engine_->Step();
    // The spawner's Update line is written before its callback runs, so an Awake on the very next
    // line happened inside AddComponent and not at a later point of the frame.
    EXPECT_EQ(IndexOf("spawned:Awake"), IndexOf("spawner:Update") + 1);
    // LateProbe sorts after the spawner and so could still have had a turn in this frame, but it
    // gets no Update before its Start, and that waits for the next frame.
    EXPECT_EQ(CountOf("spawned", "Start"), 0);
    EXPECT_EQ(CountOf("spawned", "Update"), 0);

    Journal().clear();
    engine_->Step();
    EXPECT_THAT(Journal(), ::testing::IsSupersetOf({"spawned:Start", "spawned:Update"}));
    // Pending starts run ahead of the updates, so the late type's Start comes before even the
    // earlier-sorted spawner's Update.
    EXPECT_LT(IndexOf("spawned:Start"), IndexOf("spawner:Update"));
    EXPECT_EQ(CountOf("spawned", "Start"), 1);
}

TEST_F(LifecycleTest, StartRunsOnceEvenAcrossDisableAndEnable) {
    auto& p = SceneObject::Create("A").AddComponent<Probe>("p");
    engine_->Step();
    p.SetEnabled(false);
    p.SetEnabled(true);
    engine_->Step();
    EXPECT_EQ(CountOf("p", "Start"), 1);
    EXPECT_EQ(CountOf("p", "Awake"), 1);
    // One OnEnable comes from the creation and one from the switch back on; Awake and Start are
    // not repeated.
    EXPECT_EQ(CountOf("p", "OnEnable"), 2);
}

// ---- Enable and disable ----

TEST_F(LifecycleTest, InactiveParentStopsChildrenAndReactivationResumesThem) {
    auto& parent = SceneObject::Create("Parent");
    auto& child = SceneObject::Create("Child", &parent);
    auto& p = child.AddComponent<Probe>("child");
    engine_->Step();
    ASSERT_EQ(CountOf("child", "Update"), 1);

    parent.SetActive(false);
    // The child keeps its own active flag and only its effective state follows the parent, which
    // is how reactivating the parent can restore it.
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(p.IsActiveAndEnabled());
    // OnDisable is delivered inside SetActive, without waiting for a Step.
    EXPECT_EQ(CountOf("child", "OnDisable"), 1);
    engine_->Step();
    EXPECT_EQ(CountOf("child", "Update"), 1);

    parent.SetActive(true);
    EXPECT_EQ(CountOf("child", "OnEnable"), 2);
    engine_->Step();
    EXPECT_EQ(CountOf("child", "Update"), 2);
}

TEST_F(LifecycleTest, ObjectMadeInactiveAwakensOnlyWhenFirstActivated) {
    auto& parent = SceneObject::Create("Parent");
    parent.SetActive(false);
    // The new object's own flag is not touched; the inactive parent alone is enough to hold back
    // Awake.
    auto& p = SceneObject::Create("Child", &parent).AddComponent<Probe>("late-wake");
    EXPECT_FALSE(p.IsAwake());
    engine_->Step();
    EXPECT_TRUE(Journal().empty());

    parent.SetActive(true);
    // Both calls are made within SetActive, Awake first; only Start is left for the next frame.
    EXPECT_THAT(Journal(), ElementsAre("late-wake:Awake", "late-wake:OnEnable"));
    engine_->Step();
    EXPECT_EQ(CountOf("late-wake", "Start"), 1);
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotStartedUntilEnabled) {
    World& w = World::Current();
    // The batch lets SetEnabled(false) arrive before the component wakes. Without it, AddComponent
    // would wake and enable the component at once and the journal would also hold an OnEnable.
    w.BeginBatch();
    auto& p = SceneObject::Create("A").AddComponent<Probe>("p");
    p.SetEnabled(false);
    w.EndBatch();
    EXPECT_THAT(Journal(), ElementsAre("p:Awake"));
    engine_->RunFrames(2);
    EXPECT_EQ(CountOf("p", "Start"), 0);
    p.SetEnabled(true);
    engine_->Step();
    EXPECT_EQ(CountOf("p", "Start"), 1);
    // Start and the first Update fall in the same frame once the component is enabled.
    EXPECT_EQ(CountOf("p", "Update"), 1);
}

// ---- Destroy ----

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRunsOnce) {
    auto& obj = SceneObject::Create("Doomed");
    obj.AddComponent<Probe>("doomed");
    // The Ref outlives its target and can be asked about it afterwards; the plain reference obj
    // must not be used once the frame that destroys it has ended.
    Ref<SceneObject> ref(&obj);
    engine_->Step();

    Destroy(&obj);
    Destroy(&obj);
    EXPECT_TRUE(ref);
    // The object is only marked here, so the Ref still reaches it until the frame ends.
    EXPECT_TRUE(obj.IsDestroying());
    engine_->Step();  // still updates this frame, gone at its end
    EXPECT_EQ(CountOf("doomed", "Update"), 2);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.IsDestroyed());
    EXPECT_EQ(CountOf("doomed", "OnDisable"), 1);
    EXPECT_EQ(CountOf("doomed", "OnDestroy"), 1);
    EXPECT_LT(IndexOf("doomed:OnDisable"), IndexOf("doomed:OnDestroy"));

    Destroy(ref.Get());  // null: nothing happens
    engine_->Step();
    EXPECT_EQ(CountOf("doomed", "OnDestroy"), 1);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenOnceEvenWhenBothAreQueued) {
    auto& parent = SceneObject::Create("Parent");
    parent.AddComponent<Probe>("parent");
    auto& child = SceneObject::Create("Child", &parent);
    child.AddComponent<Probe>("child");
    auto& grandchild = SceneObject::Create("Grandchild", &child);
    grandchild.AddComponent<Probe>("grandchild");
    Ref<SceneObject> childRef(&child), grandRef(&grandchild);

    // Queued middle first, then its parent, then its child, so destroying one entry also takes
    // down objects that have entries of their own. Each component must still get exactly one
    // OnDisable and one OnDestroy.
    Destroy(&child);
    Destroy(&parent);
    Destroy(&grandchild);
    engine_->Step();
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandRef);
    for (const char* label : {"parent", "child", "grandchild"}) {
        EXPECT_EQ(CountOf(label, "OnDestroy"), 1) << label;
        EXPECT_EQ(CountOf(label, "OnDisable"), 1) << label;
    }
    EXPECT_EQ(World::Current().ComponentCount(), 0u);
}

TEST_F(LifecycleTest, ImmediateDestroyDuringUpdateSkipsTheVictimAndSurvivesSelfDestroy) {
    auto& killer = SceneObject::Create("Killer").AddComponent<EarlyProbe>("killer");
    auto& victim = SceneObject::Create("Victim");
    victim.AddComponent<Probe>("victim");
    auto& self = SceneObject::Create("Self").AddComponent<Probe>("self");
    engine_->Step();
    // The victim has already updated once in the first frame, so the zero expected below needs an
    // empty journal.
    Journal().clear();

    // EarlyProbe runs ahead of Probe, so the victim dies in the same update pass before its turn.
    // The captured reference is dead after this call, so only one Step may follow.
    killer.onUpdate = [&victim](Probe&) { DestroyImmediate(&victim); };
    // The object goes while its own component's Update is still on the call stack.
    self.onUpdate = [](Probe& me) { DestroyImmediate(&me.Owner()); };
    engine_->Step();
    EXPECT_EQ(CountOf("victim", "Update"), 0);
    EXPECT_EQ(CountOf("victim", "OnDestroy"), 1);
    EXPECT_EQ(CountOf("self", "OnDestroy"), 1);
    EXPECT_EQ(World::Current().Find("Self"), nullptr);
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObjectAlive) {
    auto& obj = SceneObject::Create("Obj");
    auto& a = obj.AddComponent<Probe>("a");
    obj.AddComponent<LateProbe>("b");
    // Only the component is queued, not its object, so the sibling "b" still updates in this frame
    // and is the one component left after it.
    Destroy(&a);
    engine_->Step();
    EXPECT_EQ(obj.GetComponent<LateProbe>()->label, "b");
    EXPECT_EQ(obj.Components().size(), 1u);
    EXPECT_EQ(CountOf("a", "OnDestroy"), 1);
    EXPECT_EQ(CountOf("b", "Update"), 1);
}

TEST_F(LifecycleTest, ThrowingComponentIsReportedAndTheFrameGoesOn) {
    int exceptions = 0;
    int id = Log::AddListener([&](const std::string&, const std::string&, LogType t) {
        if (t == LogType::Exception) ++exceptions;
    });
    // EarlyProbe puts the throwing Update ahead of the good one, so the good component's Update
    // shows that the pass went on after the exception.
    auto& bad = SceneObject::Create("Bad").AddComponent<EarlyProbe>("bad");
    bad.onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
    SceneObject::Create("Good").AddComponent<Probe>("good");
    engine_->Step();
    // The listener holds a reference to the local counter and must be removed before the test
    // returns.
    Log::RemoveListener(id);
    EXPECT_EQ(exceptions, 1);
    EXPECT_EQ(CountOf("good", "Update"), 1);
    EXPECT_EQ(CountOf("good", "OnEndOfFrame"), 1);
}

// ---- Kept across loads ----

TEST_F(LifecycleTest, KeptObjectsSurviveASingleLoadAndTheOthersAreDestroyed) {
    auto& kept = SceneObject::Create("Kept");
    kept.AddComponent<Probe>("kept");
    SceneObject::Create("Kid", &kept);
    // Only the root is marked; its child Kid is kept along with it.
    DontDestroyOnLoad(&kept);
    SceneObject::Create("Gone").AddComponent<Probe>("gone");

    Scene& next = SceneLoader::LoadSceneJson({{"name", "Next"}, {"objects", Json::array({ProbeObject("New", "Probe", "new")})}},
                                             LoadSceneMode::Single);
    EXPECT_EQ(&World::Current().ActiveScene(), &next);
    EXPECT_EQ(CountOf("gone", "OnDestroy"), 1);
    EXPECT_EQ(CountOf("kept", "OnDestroy"), 0);
    // A single load tears down the old objects before any new one wakes, so the two sets do not
    // run side by side.
    EXPECT_LT(IndexOf("gone:OnDestroy"), IndexOf("new:Awake"));
    EXPECT_EQ(World::Current().Find("Kept"), &kept);
    EXPECT_EQ(World::Current().FindByPath("Kept/Kid"), kept.Child(0));
    EXPECT_EQ(World::Current().Find("Gone"), nullptr);
    // A kept object belongs to a scene of its own, apart from the active one that each single load
    // replaces.
    EXPECT_EQ(kept.GetScene(), &World::Current().KeptScene());

    SceneLoader::LoadSceneJson({{"name", "Extra"}, {"objects", Json::array({ProbeObject("More", "Probe", "more")})}},
                               LoadSceneMode::Additive);
    // An additive load leaves the objects of the previous load in place.
    EXPECT_NE(World::Current().Find("New"), nullptr);
    EXPECT_NE(World::Current().Find("More"), nullptr);
}

// ---- Application notices ----

TEST_F(LifecycleTest, FocusPauseAndQuitReachLiveComponents) {
    SceneObject::Create("A").AddComponent<Probe>("a");
    engine_->Step();
    engine_->NotifyFocus(false);
    engine_->NotifyPause(true);
    // The notices reach the component at the call, with no Step in between.
    EXPECT_EQ(CountOf("a", "Focus0"), 1);
    EXPECT_EQ(CountOf("a", "Pause1"), 1);

    Application::Quit();
    // Quit is only a request: the next Step still runs its updates, then sends the Quit event and
    // ends play.
    EXPECT_TRUE(Application::IsPlaying());
    engine_->Step();
    EXPECT_TRUE(engine_->HasQuit());
    EXPECT_FALSE(Application::IsPlaying());
    EXPECT_EQ(CountOf("a", "Quit"), 1);
    engine_->Step();
    // The two updates belong to the first frame and the quitting frame; a Step after the quit runs
    // no further one.
    EXPECT_EQ(CountOf("a", "Update"), 2);
    EXPECT_EQ(CountOf("a", "Quit"), 1);
}

} // namespace
