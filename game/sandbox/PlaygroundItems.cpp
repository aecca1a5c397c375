/*
 * Turns the catalogue's JSON text into groups of items and answers lookups on them. Load reads a
 * file and hands its text to Parse, which checks each group, has ReadItem check each item, and
 * sets the items' Parent pointers once the group's list is complete. A problem ends the whole load
 * with a CatalogueError whose message carries the place, such as "group 2 item 5". Shipped keeps
 * one loaded catalogue for the run; FindByTemplate and OfferedItems return pointers into a
 * catalogue, so their results must not outlive it.
 */
#include "game/sandbox/PlaygroundItems.h"

#include "engine/core/JsonInput.h"
#include "engine/platform/AssetsFolder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace Solvane {

namespace {

using Json = nlohmann::json;

// A member that must be of one type when present; a missing member keeps the record's value.
template <typename T>
void Read(const Json& o, const char* key, T& out, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) throw CatalogueError(where + ": " + key + " must be true or false");
        out = it->get<bool>();
    } else if constexpr (std::is_same_v<T, float>) {
        if (!it->is_number()) throw CatalogueError(where + ": " + key + " must be a number");
        const double v = it->get<double>();
        // The finite check has to come first: a NaN compares false with 1.0e6 and would pass the
        // second test alone. The limit applies to both signs, so 1000000 is accepted and -1000001
        // is refused.
        if (!std::isfinite(v) || std::fabs(v) > 1.0e6) throw CatalogueError(where + ": " + key + " is out of range");
        out = static_cast<float>(v);
    } else {
        if (!it->is_string()) throw CatalogueError(where + ": " + key + " must be a text");
        out = it->get<std::string>();
    }
}

PlaygroundItem ReadItem(const Json& o, const std::string& where) {
    if (!o.is_object()) throw CatalogueError(where + " is not an object");
    PlaygroundItem item;
    // Key names are case-sensitive, and members not read here are ignored. The item's Scale and
    // the group's scale are therefore different keys.
    Read(o, "DevOnly", item.DevOnly, where);
    Read(o, "ShowInPlayground", item.ShowInPlayground, where);
    Read(o, "NewElement", item.NewElement, where);
    Read(o, "Template", item.Template, where);
    Read(o, "Name", item.Name, where);
    Read(o, "Scale", item.Scale, where);
    Read(o, "xScale", item.xScale, where);
    Read(o, "yScale", item.yScale, where);
    Read(o, "zScale", item.zScale, where);
    Read(o, "xOffset", item.xOffset, where);
    Read(o, "yOffset", item.yOffset, where);
    Read(o, "xRotate", item.xRotate, where);
    Read(o, "yRotate", item.yRotate, where);
    Read(o, "zRotate", item.zRotate, where);
    Read(o, "maxDist", item.maxDist, where);
    if (item.Template.empty()) throw CatalogueError(where + " names no template");
    // Name is optional. This runs after the template check, so a loaded item never has an empty
    // name.
    if (item.Name.empty()) item.Name = item.Template;
    return item;
}

} // namespace

PlaygroundCatalogue PlaygroundCatalogue::Parse(std::string_view json) {
    auto doc = engine::JsonInput::Parse(json, engine::JsonKind::StoredValue);
    if (!doc) throw CatalogueError("the catalogue is not usable: " + doc.Error().message);
    const Json& root = doc.Value();
    // The contains test guards the lookup: operator[] on a const JSON object must not be given a
    // key that is absent.
    const Json* groups = root.is_object() && root.contains("groups") ? &root["groups"] : nullptr;
    if (!groups || !groups->is_array()) throw CatalogueError("the catalogue has no list of groups");
    PlaygroundCatalogue out;
    // Runs across all groups, so the limit is for the catalogue and not per group: with 600 items
    // in the first group, the 401st of the second one throws.
    size_t count = 0;
    for (size_t g = 0; g < groups->size(); ++g) {
        const Json& o = (*groups)[g];
        const std::string where = "group " + std::to_string(g);
        if (!o.is_object()) throw CatalogueError(where + " is not an object");
        // Each group gets its own heap allocation so that its address survives growth of groups_
        // and a move of the catalogue; the items' Parent pointers depend on that.
        auto group = std::make_unique<PlaygroundItems>();
        Read(o, "Name", group->Name, where);
        Read(o, "Reverse", group->Reverse, where);
        Read(o, "scale", group->scale, where);
        if (o.contains("Items")) {
            if (!o["Items"].is_array()) throw CatalogueError(where + ": Items must be a list");
            for (size_t i = 0; i < o["Items"].size(); ++i) {
                if (++count > kMaxItems) throw CatalogueError("the catalogue holds more than 1000 items");
                group->Items.push_back(ReadItem(o["Items"][i], where + " item " + std::to_string(i)));
            }
        }
        // The group's activation: its items point back at it.
        for (PlaygroundItem& item : group->Items) item.Parent = group.get();
        // Only the owning pointer moves here, so the Parent values just set stay right. Setting
        // them inside the item loop would also work, but copying a group later would leave them
        // pointing at the old one.
        out.groups_.push_back(std::move(group));
    }
    return out;
}

PlaygroundCatalogue PlaygroundCatalogue::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CatalogueError("cannot read the catalogue " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

std::filesystem::path PlaygroundCatalogue::ShippedPath() { return engine::AssetsFolder::Path("sandbox/playground_items.json"); }

const PlaygroundCatalogue& PlaygroundCatalogue::Shipped() {
    // Initialised on the first call. If Load throws, the static stays uninitialised and the next
    // call tries again.
    static const PlaygroundCatalogue shipped = Load(ShippedPath());
    return shipped;
}

// A linear search in catalogue order, comparing the code exactly, upper and lower case included.
const PlaygroundItem* PlaygroundCatalogue::FindByTemplate(std::string_view itemCode) const {
    for (const auto& group : groups_)
        for (const PlaygroundItem& item : group->Items)
            if (item.Template == itemCode) return &item;
    return nullptr;
}

std::vector<const PlaygroundItem*> OfferedItems(const PlaygroundItems& group, bool developerMode) {
    std::vector<const PlaygroundItem*> out;
    for (const PlaygroundItem& item : group.Items)
        if (item.ShowInPlayground && (!item.DevOnly || developerMode)) out.push_back(&item);
    // Reversal comes after filtering: items A, B, C with B hidden give C, A.
    if (group.Reverse) std::reverse(out.begin(), out.end());
    return out;
}

} // namespace Solvane
