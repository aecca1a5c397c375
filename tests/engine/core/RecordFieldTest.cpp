// Record fields: plain structs (and lists of them) in components, read and written by member name.
#include "tests/engine/core/CoreTestSupport.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace coretest;
using ::testing::HasSubstr;

namespace {

// Loads a component that holds one plain struct and a list of them, saves it again, and feeds it
// malformed documents. Fields() pairs each member's name with its member pointer, and the fixture
// registers Picker with its two fields, so the loader can go from a document key down to a nested
// member. Registration must come before the first template is loaded.
struct Variant {
    std::string name;
    float weight = 1;
    Ref<SceneObject> target;
    static auto Fields() {
        return std::tuple{RecordField{"name", &Variant::name}, RecordField{"weight", &Variant::weight},
                          RecordField{"target", &Variant::target}};
    }
};

class Picker : public Component {
public:
    Variant single;
    std::vector<Variant> variants;
};

class RecordFieldTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The registry outlives a single test, so only the first SetUp registers the type and
        // later ones find it there.
        if (!ComponentRegistry::Instance().Find<Picker>())
            ComponentRegistry::Instance().Register<Picker>("Picker").Field("single", &Picker::single).Field(
                "variants", &Picker::variants);
    }
};

// The target path starts with the root's own name and points to a child, so it can be resolved
// only once the children exist. The second variant leaves out its weight and has a null target,
// which covers the default and the empty reference.
const char* kPicker = R"({ "name": "Root", "components": [ { "type": "Picker", "fields": {
    "single": { "name": "one" },
    "variants": [ { "name": "a", "weight": 2, "target": "Root/A" }, { "name": "b", "target": null } ] } } ],
  "children": [ { "name": "A" } ] })";

TEST_F(RecordFieldTest, RecordsAndListsOfThemLoadByMemberNameWithReferences) {
    SceneObject& root = SceneLoader::InstantiateTemplateJson(Json::parse(kPicker));
    auto* p = root.GetComponent<Picker>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->single.name, "one");
    EXPECT_FLOAT_EQ(p->single.weight, 1);  // missing member keeps its default
    ASSERT_EQ(p->variants.size(), 2u);
    EXPECT_EQ(p->variants[0].name, "a");
    EXPECT_FLOAT_EQ(p->variants[0].weight, 2);
    EXPECT_EQ(p->variants[0].target.Get(), root.FindChild("A"));
    EXPECT_FALSE(p->variants[1].target);
    const FieldInfo* f = ComponentRegistry::Instance().Find<Picker>()->FindField("variants");
    ASSERT_TRUE(f);
    // The kind is given in two steps: the field itself is a list, and elementKind tells what it
    // holds.
    EXPECT_EQ(f->kind, FieldKind::List);
    EXPECT_EQ(f->elementKind, FieldKind::Record);
    EXPECT_STREQ(FieldKindName(f->elementKind), "record");
}

TEST_F(RecordFieldTest, SavedRecordsReloadToTheSameDocument) {
    SceneObject& root = SceneLoader::InstantiateTemplateJson(Json::parse(kPicker));
    Json saved = SceneLoader::SaveObject(root);
    const Json& fields = saved["components"][0]["fields"];
    // A reference is written back as the same kind of path it was read from, which is what lets
    // the saved document load again.
    EXPECT_EQ(fields["variants"][0]["target"], "Root/A");
    EXPECT_EQ(fields["variants"][1]["name"], "b");
    // The first object is still alive and has the same names, so "Root/A" would fit both trees;
    // the copy's path must be resolved inside the copy.
    SceneObject& copy = SceneLoader::InstantiateTemplateJson(saved);
    EXPECT_EQ(SceneLoader::SaveObject(copy)["components"], saved["components"]);
    // The clone's reference points into the clone.
    EXPECT_EQ(copy.GetComponent<Picker>()->variants[0].target.Get(), copy.FindChild("A"));
}

// Malformed records are refused with the field's name.
TEST_F(RecordFieldTest, BadRecordsNameTheirFieldAndMember) {
    // One case for each way to fail: a number where a record belongs, a misspelled member, and a
    // wrong value type inside a list. The last is reported as field and member, "variants.weight",
    // and the misspelled name is quoted rather than ignored.
    const std::pair<const char*, const char*> cases[] = {
        {R"({ "name": "R", "components": [ { "type": "Picker", "fields": { "single": 3 } } ] })", "expects an object"},
        {R"({ "name": "R", "components": [ { "type": "Picker", "fields": { "single": { "nme": "x" } } } ] })",
         "has no member named 'nme'"},
        {R"({ "name": "R", "components": [ { "type": "Picker", "fields": { "variants": [ { "weight": "x" } ] } } ] })",
         "variants.weight"},
    };
    for (auto& [doc, message] : cases) {
        try {
            SceneLoader::InstantiateTemplateJson(Json::parse(doc));
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded " << doc;
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message)) << doc;
        }
    }
    EXPECT_FALSE(World::Current().FindByPath("R"));  // nothing of a failed load stays
}

} // namespace
