// The sandbox's piece catalogue: the shipped asset, the chooser's filters and bad catalogues.
#include "game/level/LevelTrace.h"
#include "game/sandbox/PlaygroundItems.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sandboxtest {

using Solvane::CatalogueError;
using Solvane::OfferedItems;
using Solvane::PlaygroundCatalogue;

// Keeps the order of the input, so one vector comparison checks both which items were offered and
// in what sequence.
std::vector<std::string> Names(const std::vector<const Solvane::PlaygroundItem*>& items) {
    std::vector<std::string> out;
    for (const auto* i : items) out.push_back(i->Name);
    return out;
}

TEST(Catalogue, ShippedItemsNameShippedTemplates) {
    const PlaygroundCatalogue& shipped = PlaygroundCatalogue::Shipped();
    ASSERT_FALSE(shipped.Groups().empty());
    size_t items = 0;
    for (const auto& group : shipped.Groups()) {
        EXPECT_FALSE(group->Name.empty());
        for (const auto& item : group->Items) {
            ++items;
            // Compares addresses, not names, so an item pointing at a copy of its group would fail
            // even if the two looked alike.
            EXPECT_EQ(item.Parent, group.get()) << item.Name << ": the group is its parent";
            // A template name is a file stem: "orb" must exist on disk as orb.json in the default
            // templates folder.
            EXPECT_TRUE(std::filesystem::is_regular_file(Solvane::DefaultTemplatesFolder() / (item.Template + ".json")))
                << item.Template << " has no template";
            EXPECT_GT(item.Scale, 0) << item.Name << " would have an invisible preview";
        }
    }
    // A lower bound lets the catalogue grow without touching this test, while still failing if the
    // loops above saw almost nothing.
    EXPECT_GE(items, 10u);
    ASSERT_NE(shipped.FindByTemplate("orb"), nullptr);
    EXPECT_EQ(shipped.FindByTemplate("no_such_piece"), nullptr);
}

TEST(Catalogue, ChooserFilters) {
    // In group A, "three" stays out even with dev on, because ShowInPlayground false wins, while
    // "two" appears only with dev. Group B is listed backwards after filtering: x, y, z becomes z,
    // y, x with dev and z, x without.
    const PlaygroundCatalogue c = PlaygroundCatalogue::Parse(R"({"groups":[
        {"Name":"A","Items":[{"Name":"one","Template":"orb"},{"Name":"two","Template":"pin","DevOnly":true},
                             {"Name":"three","Template":"wall","ShowInPlayground":false},{"Name":"four","Template":"star"}]},
        {"Name":"B","Reverse":true,"Items":[{"Name":"x","Template":"orb"},{"Name":"y","Template":"pin","DevOnly":true},
                                            {"Name":"z","Template":"wall"}]}]})");
    // Stops the test here on a wrong count, since the cases below index groups 0 and 1 directly.
    ASSERT_EQ(c.Groups().size(), 2u);
    struct Case {
        size_t group;
        bool dev;
        std::vector<std::string> names;
    } cases[] = {
        {0, false, {"one", "four"}},
        {0, true, {"one", "two", "four"}},
        {1, false, {"z", "x"}},
        {1, true, {"z", "y", "x"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Names(OfferedItems(*c.Groups()[k.group], k.dev)), k.names) << "group " << k.group << " dev " << k.dev;
}

TEST(Catalogue, ItemDefaultsAndPreviewValues) {
    // The first item gives only its Template, so its other values are defaults. The second sets
    // xScale to 0, which must survive as 0 and not fall back to the default of 1.
    const PlaygroundCatalogue c = PlaygroundCatalogue::Parse(
        R"({"groups":[{"Name":"G","scale":2,"Items":[{"Template":"orb"},{"Template":"pin","Name":"P","Scale":0.5,"xScale":0,"maxDist":7,"zRotate":45}]}]})");
    const auto& items = c.Groups()[0]->Items;
    EXPECT_EQ(items[0].Name, "orb") << "an unnamed item takes its template's name";
    EXPECT_FLOAT_EQ(items[0].maxDist, 3);
    EXPECT_FLOAT_EQ(items[0].xScale, 1);
    EXPECT_TRUE(items[0].ShowInPlayground);
    EXPECT_FALSE(items[0].DevOnly);
    EXPECT_FLOAT_EQ(items[1].Scale, 0.5f);
    EXPECT_FLOAT_EQ(items[1].xScale, 0);
    EXPECT_FLOAT_EQ(items[1].maxDist, 7);
    EXPECT_FLOAT_EQ(items[1].zRotate, 45);
    EXPECT_FLOAT_EQ(c.Groups()[0]->scale, 2);
}

TEST(Catalogue, BadCataloguesAreRefused) {
    // The first entry fails as JSON; the others are well-formed but have a wrong shape, a missing
    // Template or a wrong value type. 1e300 is a valid JSON number, yet lies beyond the range of a
    // float.
    const char* bad[] = {
        "not json",
        "[]",
        R"({"groups":{}})",
        R"({"groups":[{"Items":[{"Name":"no template"}]}]})",
        R"({"groups":[{"Items":[{"Template":7}]}]})",
        R"({"groups":[{"Items":[{"Template":"orb","Scale":"big"}]}]})",
        R"({"groups":[{"Items":[{"Template":"orb","Scale":1e300}]}]})",
        R"({"groups":[{"Items":[{"Template":"orb","DevOnly":1}]}]})",
        R"({"groups":[{"Items":{}}]})",
    };
    for (const char* text : bad) EXPECT_THROW((void)PlaygroundCatalogue::Parse(text), CatalogueError) << text;
    std::string many = R"({"groups":[{"Items":[)";
    // The comma is skipped before the first entry to keep the JSON well-formed; otherwise the text
    // would be refused for its syntax and show nothing about a list of 1001 items.
    for (int i = 0; i < 1001; ++i) many += std::string(i ? "," : "") + R"({"Template":"orb"})";
    many += "]}]}";
    EXPECT_THROW((void)PlaygroundCatalogue::Parse(many), CatalogueError);
}

} // namespace sandboxtest
