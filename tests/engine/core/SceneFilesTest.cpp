// Scenes and templates as files: references, round trips and errors that name their cause.
#include "tests/engine/core/CoreTestSupport.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace engine;
using namespace coretest;
using ::testing::HasSubstr;

namespace {

// Writes small JSON scenes and templates into a temporary directory, loads them through
// SceneLoader and checks what then stands in World::Current(). Good documents are checked by
// looking objects up by path and comparing references and field values; one test also saves the
// loaded scene again and compares the texts. Bad documents must end in a SceneError whose text
// names the cause, with the world left as it was. World and Journal() are reached globally, so
// counts are taken before the failing load.
class SceneFilesTest : public CoreTest {
protected:
    // The stream is a temporary, so it is flushed and closed when the statement ends and a loader
    // can open the file at once.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }
    testsupport::TempDir dir_;
};

// Linker comes first but points at objects further down, Late being the last, so a loader that
// resolved paths while reading would find nothing yet. The probe field gives an object's path; the
// Probe component on that object is what it must end up holding.
const char* kLevel = R"({
  "name": "Level",
  "objects": [
    { "name": "Linker", "components": [
        { "type": "Everything", "fields": {
            "target": "Board/Orb", "probe": "Board", "targets": ["Board", "Board/Orb", "Late"] } } ] },
    { "name": "Board", "layer": 5, "position": [1, 2, 0],
      "components": [ { "type": "Probe", "fields": { "label": "board" } } ],
      "children": [ { "name": "Orb", "tag": "orb", "euler": [0, 0, 90] } ] },
    { "name": "Late" }
  ]
})";

// The target path starts at the template's own root, not at the scene, so it must still hold when
// the root is put under another object.
const char* kMirror = R"({
  "name": "Mirror", "scale": [2, 2, 1],
  "components": [ { "type": "Everything", "fields": { "target": "Mirror/Handle", "shape": "Star" } } ],
  "children": [ { "name": "Handle", "position": [0, 1, 0] } ]
})";

// ---- Loading with references ----

TEST_F(SceneFilesTest, SceneAndTemplateFilesResolveTheirReferencesBeforeAwake) {
    Write("level.json", kLevel);
    Write("mirror.json", kMirror);
    Scene& scene = SceneLoader::LoadScene(dir_ / "level.json");
    EXPECT_EQ(scene.Name(), "Level");
    EXPECT_EQ(scene.RootCount(), 3u);

    World& w = World::Current();
    SceneObject* board = w.FindByPath("Board");
    SceneObject* orb = w.FindByPath("Board/Orb");
    ASSERT_TRUE(board && orb);
    EXPECT_EQ(board->Layer(), 5);
    EXPECT_EQ(orb->Tag(), "orb");
    EXPECT_NEAR(orb->GetTransform().EulerAngles().z, 90.0f, 1e-3f);

    auto* e = w.FindByPath("Linker")->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->target.Get(), orb);
    EXPECT_TRUE(e->targetSetAtAwake);  // a later object in the file, resolved before Awake
    EXPECT_EQ(e->probe.Get(), board->GetComponent<Probe>());
    ASSERT_EQ(e->targets.size(), 3u);
    EXPECT_EQ(e->targets[2].Get(), w.FindByPath("Late"));

    // Two copies of the template: each refers to its own handle.
    SceneObject& m1 = SceneLoader::InstantiateTemplate(dir_ / "mirror.json", board);
    // Both copies are named Mirror and share a parent, so a lookup of Mirror/Handle from the scene
    // could not tell them apart. Each copy's references have to be resolved inside that copy.
    SceneObject& m2 = SceneLoader::InstantiateTemplate(dir_ / "mirror.json", board);
    EXPECT_EQ(m1.Parent(), board);
    auto* e1 = m1.GetComponent<Everything>();
    auto* e2 = m2.GetComponent<Everything>();
    EXPECT_EQ(e1->target.Get(), m1.FindChild("Handle"));
    EXPECT_EQ(e2->target.Get(), m2.FindChild("Handle"));
    EXPECT_TRUE(e1->targetSetAtAwake);
    EXPECT_EQ(e1->shape, Shape::Star);
    // Local pose under the parent: the handle sits 2 above the mirror, the board at (1, 2).
    Vec3 handle = m1.FindChild("Handle")->GetTransform().Position();
    EXPECT_NEAR(handle.x, 1.0f, 1e-5f);
    // The mirror has no position of its own, so it sits on the board: 2 from the board plus 1
    // times the mirror's scale of 2 gives 4.
    EXPECT_NEAR(handle.y, 4.0f, 1e-5f);
}

TEST_F(SceneFilesTest, ATemplateWithManyComponentReferencesResolvesEachOnce) {
    // 64 objects each pointing at a probe: a reference queued while loading must not carry the
    // references queued before it (that grows by doubling and never finishes).
    Json doc = {{"name", "Screen"}, {"components", Json::array({{{"type", "Probe"}, {"fields", {{"label", "root"}}}}})}};
    Json children = Json::array();
    for (int i = 0; i < 64; ++i)
        children.push_back({{"name", "Row" + std::to_string(i)},
                            {"components", Json::array({{{"type", "Everything"}, {"fields", {{"probe", "Screen"}}}}})}});
    doc["children"] = children;
    // With 64 rows, a queue that doubled at each one would head for 2 to the power 64 entries, so
    // a break here shows as a test that hangs or runs out of memory, not as a failed check.
    SceneObject& screen = SceneLoader::InstantiateTemplateJson(doc);
    ASSERT_EQ(screen.ChildCount(), 64u);
    for (SceneObject* row : screen.Children()) EXPECT_EQ(row->GetComponent<Everything>()->probe.Get(), screen.GetComponent<Probe>());
}

// ---- Round trip ----

TEST_F(SceneFilesTest, SavedSceneReloadsToTheSameDocumentAndValues) {
    auto& a = SceneObject::Create("A");
    a.SetTag("piece");
    a.SetLayer(4);
    a.GetTransform().SetLocalPosition({0.1f, -2.75f, 3});
    a.GetTransform().SetLocalEulerAngles({0, 0, 33.3f});
    a.GetTransform().SetLocalScale({1, 0.5f, 1});
    auto& b = SceneObject::Create("B", &a);
    b.SetActive(false);
    b.AddComponent<Probe>("bee").SetEnabled(false);
    auto& e = a.AddComponent<Everything>();
    e.f = 0.1f;
    e.d = 1e-9;
    e.i = -7;
    e.b = true;
    e.s = "quote \" and slash \\";
    e.v2 = {1.5f, -0.3f};
    e.v3 = {1, 2, 3};
    e.color = {0.2f, 0.4f, 0.6f, 0.8f};
    // Kept in a local because e is destroyed by the single load below, while the value is still
    // needed for the comparison.
    Quat quat = Quat::Euler(10, 20, 30);
    e.q = quat;
    e.shape = static_cast<Shape>(3);  // no name: written as a number
    e.rawEnum = 2;
    e.target = &b;
    e.probe = b.GetComponent<Probe>();
    e.points = {{0, 0}, {1, 0.25f}};
    e.targets = {&a, &b};

    Json first = SceneLoader::SaveScene(World::Current().ActiveScene());
    // 0.1f widened to double would print as 0.10000000149011612; the save has to pick the shortest
    // digits that still read back as the same float.
    EXPECT_THAT(first.dump(), HasSubstr("[0.1,-2.75,3.0]"));  // shortest float text
    SceneLoader::WriteJsonFile(dir_ / "saved.json", first);
    SceneLoader::LoadScene(dir_ / "saved.json", LoadSceneMode::Single);
    Json second = SceneLoader::SaveScene(World::Current().ActiveScene());
    // Equal texts show only that the two saves agree. A field missing from both would pass here,
    // which is why values are also compared one by one below.
    EXPECT_EQ(first.dump(2), second.dump(2));

    // The originals are gone with the single load; compare with the values set above.
    SceneObject* a2 = World::Current().FindByPath("A");
    ASSERT_NE(a2, nullptr);
    auto* e2 = a2->GetComponent<Everything>();
    EXPECT_EQ(e2->f, 0.1f);
    EXPECT_EQ(e2->d, 1e-9);
    EXPECT_EQ(e2->i, -7);
    EXPECT_EQ(e2->s, "quote \" and slash \\");
    EXPECT_EQ(e2->v2, Vec2(1.5f, -0.3f));
    EXPECT_EQ(e2->color, Color(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(e2->q, quat);
    EXPECT_EQ(static_cast<int>(e2->shape), 3);
    EXPECT_EQ(e2->rawEnum, 2);
    EXPECT_EQ(e2->points, (std::vector<Vec2>{{0, 0}, {1, 0.25f}}));
    ASSERT_EQ(e2->targets.size(), 2u);
    EXPECT_EQ(e2->targets[0].Get(), a2);
    SceneObject* b2 = a2->FindChild("B");
    EXPECT_EQ(e2->target.Get(), b2);
    EXPECT_EQ(e2->probe.Get(), b2->GetComponent<Probe>());
    EXPECT_FALSE(b2->ActiveSelf());
    EXPECT_FALSE(b2->GetComponent<Probe>()->Enabled());
    EXPECT_EQ(a2->Layer(), 4);
    EXPECT_EQ(a2->Tag(), "piece");
}

// ---- Errors ----

struct BadCase {
    const char* what;     // for the failure message
    const char* json;     // a scene document
    const char* mention;  // must appear in the error
};

// Adds a BadCase parameter to the scene fixture. The body below runs once for each table entry,
// with a newly built fixture each time.
class SceneErrorTest : public SceneFilesTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SceneErrorTest, FailedLoadNamesTheCauseAndLeavesTheCurrentSceneAlone) {
    SceneLoader::LoadSceneJson(Json::parse(R"({"name": "Old", "objects": [
        {"name": "Keep", "components": [{"type": "Probe", "fields": {"label": "old"}}]}]})"),
                               LoadSceneMode::Single);
    size_t before = World::Current().ComponentCount();
    // Cleared after the old scene has loaded, because its Probe may have written entries of its
    // own. What the journal holds later then comes from the failing load alone.
    Journal().clear();
    Write("bad.json", GetParam().json);
    try {
        // Single mode would replace the current scene, so a loader that removed the old one before
        // the new document had proved sound would be caught by the checks after the catch.
        SceneLoader::LoadScene(dir_ / "bad.json", LoadSceneMode::Single);
        // FAIL returns from the test, so the checks after the catch are reached only when a
        // SceneError was thrown.
        FAIL() << GetParam().what << ": expected SceneError";
    } catch (const SceneError& err) {
        EXPECT_THAT(err.what(), HasSubstr(GetParam().mention)) << GetParam().what;
    }
    EXPECT_THAT(Journal(), ::testing::IsEmpty()) << GetParam().what;  // no Awake of the new, no OnDestroy of the old
    // The count also finds components left over from a half-built scene; in the first case a valid
    // Probe stands before the unknown type.
    EXPECT_EQ(World::Current().ComponentCount(), before);
    EXPECT_NE(World::Current().Find("Keep"), nullptr);
    EXPECT_EQ(World::Current().FindScene("Bad"), nullptr);
    EXPECT_EQ(World::Current().ActiveScene().Name(), "Old");
}

// Each document breaks one rule. Misspelled keys such as lable and positon have to be refused, not
// skipped. 9999999999 is above 2147483647, the largest 32-bit int, and 1e300 is above the largest
// float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrorTest,
    ::testing::Values(
        BadCase{"unknown type",
                R"({"name":"Bad","objects":[{"name":"X","components":[{"type":"Probe"},{"type":"Lazer"}]}]})", "Lazer"},
        BadCase{"unknown field",
                R"({"name":"Bad","objects":[{"name":"X","components":[{"type":"Probe","fields":{"lable":"x"}}]}]})",
                "lable"},
        BadCase{"wrong field type",
                R"({"name":"Bad","objects":[{"name":"X","components":[{"type":"Everything","fields":{"v2":[1]}}]}]})",
                "v2"},
        BadCase{"unresolved reference",
                R"({"name":"Bad","objects":[{"name":"X","components":[{"type":"Everything","fields":{"target":"X/Nope"}}]}]})",
                "X/Nope"},
        BadCase{"reference without the component",
                R"({"name":"Bad","objects":[{"name":"X","components":[{"type":"Everything","fields":{"probe":"X"}}]}]})",
                "no component Probe"},
        BadCase{"unknown object key", R"({"name":"Bad","objects":[{"name":"X","positon":[0,0,0]}]})", "positon"},
        BadCase{"unknown layer", R"({"name":"Bad","objects":[{"name":"X","layer":"Nowhere"}]})", "Nowhere"},
        BadCase{"unknown enum name",
                R"({"name":"Bad","objects":[{"name":"X","components":[{"type":"Everything","fields":{"shape":"Hex"}}]}]})",
                "Hex"},
        BadCase{"integer out of range",
                R"({"name":"Bad","objects":[{"name":"X","components":[{"type":"Everything","fields":{"i":9999999999}}]}]})",
                "out of range"},
        BadCase{"float out of range",
                R"({"name":"Bad","objects":[{"name":"X","components":[{"type":"Everything","fields":{"f":1e300}}]}]})",
                "out of range"},
        BadCase{"malformed JSON", R"({"name":"Bad","objects":[)", "not valid JSON"},
        BadCase{"object without a name", R"({"name":"Bad","objects":[{"tag":"x"}]})", "name"}));

TEST_F(SceneFilesTest, MissingFileIsNamed) {
    try {
        SceneLoader::LoadScene(dir_ / "absent.json");
        FAIL();
    } catch (const SceneError& err) {
        EXPECT_THAT(err.what(), HasSubstr("absent.json"));
    }
}

TEST_F(SceneFilesTest, ErrorsNameTheObjectAndComponent) {
    Json doc = Json::parse(R"({"name":"Bad","objects":[{"name":"Board","children":[
        {"name":"Glass","components":[{"type":"Everything","fields":{"color":"red"}}]}]}]})");
    try {
        // A document that is already parsed has no file, so the third argument supplies the name
        // that the error gives as its source.
        SceneLoader::LoadSceneJson(doc, LoadSceneMode::Additive, "level7.json");
        FAIL();
    } catch (const SceneError& err) {
        EXPECT_THAT(err.what(), HasSubstr("level7.json"));
        EXPECT_THAT(err.what(), HasSubstr("Board/Glass"));
        EXPECT_THAT(err.what(), HasSubstr("Everything"));
        EXPECT_THAT(err.what(), HasSubstr("color"));
    }
}

TEST_F(SceneFilesTest, RegisteringANameTwiceIsRefused) {
    struct Dup : Component {};
    // The name and the type must each be unique: here a new type asks for a name that Probe holds,
    // and on the next line Probe itself asks for a second name.
    EXPECT_THROW(ComponentRegistry::Instance().Register<Dup>("Probe"), SceneError);
    EXPECT_THROW(ComponentRegistry::Instance().Register<Probe>("Probe2"), SceneError);
}

} // namespace

namespace {

TEST_F(SceneFilesTest, FailedTemplateLeavesNoObjectBehind) {
    size_t before = World::Current().ComponentCount();
    // The unknown type comes last, after a root with a valid Probe and a child with another, so
    // the load fails when there may already be something to undo.
    Json bad = Json::parse(R"({"name":"Half","components":[{"type":"Probe"}],
        "children":[{"name":"Kid","components":[{"type":"Probe"},{"type":"Nope"}]}]})");
    EXPECT_THROW(SceneLoader::InstantiateTemplateJson(bad), SceneError);
    EXPECT_EQ(World::Current().ComponentCount(), before);
    EXPECT_EQ(World::Current().FindByPath("Half"), nullptr);
    EXPECT_THAT(Journal(), ::testing::IsEmpty());
}

} // namespace
