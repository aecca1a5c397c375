// PlaygroundItems.h: the sandbox's piece catalogue: groups of pieces the player may add.
//
// The catalogue is a shipped asset (assets/sandbox/playground_items.json): a list of groups, each
// with its name, the chooser row's settings and its items. An item names a piece template by its
// item code (`Template`, the file name under assets/templates) and carries the preview values the
// chooser's tile reads. A group's items point back at the group (`Parent`) once loaded.
//
// The chooser offers an item when `ShowInPlayground` holds and, for a `DevOnly` item, only in
// developer mode; a row marked `Reverse` lists its items last to first (`OfferedItems`).
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Solvane {

struct PlaygroundItems;

// A catalogue that cannot be used; the message names the problem.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One piece of the catalogue.
struct PlaygroundItem {
    const PlaygroundItems* Parent = nullptr;  // the group listing it (set on loading)
    bool DevOnly = false;                     // offered only in developer mode
    bool ShowInPlayground = true;             // offered in the chooser at all
    bool NewElement = false;                  // kept with the record; nothing reads it
    std::string Template;                     // item code of the piece template
    std::string Name;                         // the item's name
    float Scale = 0;                          // overall preview scale
    float xScale = 1, yScale = 1, zScale = 1; // per-axis preview factors; 0 counts as 1
    float xOffset = 0, yOffset = 0;           // preview position offsets
    float xRotate = 0, yRotate = 0, zRotate = 0;  // preview rotation offsets (degrees)
    float maxDist = 3;                        // length of the preview's light rays
};

// One group of the catalogue, with the settings of its chooser row.
struct PlaygroundItems {
    std::vector<PlaygroundItem> Items;  // in catalogue order
    std::string Name;                   // the group's name
    bool Reverse = false;               // the row lists its items last to first
    float scale = 1;                    // the row's preview scale
};

// The whole catalogue. Groups never move once loaded (items point at them).
class PlaygroundCatalogue {
public:
    // Reads a catalogue text. Throws CatalogueError for a text that is not a catalogue, an item
    // without a template, a non-finite number or more than kMaxItems items.
    static PlaygroundCatalogue Parse(std::string_view json);
    // Reads the shipped catalogue file. Throws CatalogueError.
    static PlaygroundCatalogue Load(const std::filesystem::path& file);
    // The shipped catalogue, read once (assets/sandbox/playground_items.json). Throws CatalogueError.
    static const PlaygroundCatalogue& Shipped();
    // The shipped file's path.
    static std::filesystem::path ShippedPath();

    // Most items a catalogue may hold.
    static constexpr size_t kMaxItems = 1000;

    const std::vector<std::unique_ptr<PlaygroundItems>>& Groups() const { return groups_; }
    // The first item of a template, or null.
    const PlaygroundItem* FindByTemplate(std::string_view itemCode) const;

private:
    std::vector<std::unique_ptr<PlaygroundItems>> groups_;
};

// The items a chooser row offers, in the row's order: shown in the sandbox, developer-only ones
// only with `developerMode`, reversed when the group says so.
std::vector<const PlaygroundItem*> OfferedItems(const PlaygroundItems& group, bool developerMode);

} // namespace Solvane
