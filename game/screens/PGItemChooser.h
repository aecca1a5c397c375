// PGItemChooser.h: the sandbox's item chooser: one row (PGItemsUI) per catalogue group, one tile
// (PGItemUI) per piece with a live preview of the piece, its beam frozen.
//
// The chooser builds its rows at start from the shipped catalogue (PlaygroundItems.h): each row
// clones RowTemplate under Content, each tile its row's PGItemUITemplate under the row's
// ItemHolder. A tile's preview is the piece's template built in the world, far from the board
// (under "PGPreviews", active only while the chooser is), and made inert: no draggable, collider,
// star, black hole, door, spawner or portal, so it never acts in the game. A light source traces one
// straight segment of the item's maxDist; once it has drawn one, the segment is frozen into a
// display object under the source and the source removed. Each frame the window draws every shown
// tile's preview into the tile's render texture (PaintPreviews), which the tile's RawImage shows.
//
// A tile's click closes the chooser and adds the piece (UIManager::PGItemClicked); the close
// button returns to the sandbox. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace engine {
class Renderer;
}
namespace engine::ui {
class Image;
class RawImage;
class Text;
}

namespace Solvane {

class Glass;
class LightSource;
struct PlaygroundItem;
struct PlaygroundItems;

// One tile: a piece's name and its live preview.
class PGItemUI : public engine::Component {
public:
    const PlaygroundItem* PGItem = nullptr;             // the piece
    engine::Ref<engine::ui::Text> NameText;            // the piece's name
    engine::Ref<engine::SceneObject> PreviewHolder;    // the UI node showing the preview (its RawImage)
    engine::Ref<engine::ui::Image> Border;             // tinted like the row's underline
    std::vector<engine::Ref<LightSource>> lightSourceToUpdate;  // sources whose beam is not frozen yet
    std::vector<engine::Ref<Glass>> GlassToUpdate;     // glass whose mesh is not built yet
    bool linesFound = false;                           // a source has drawn its segment
    // World units shown across the preview's texture.
    float previewSpan = 2.4f;
    // Pixels of the preview's texture side.
    static constexpr int kPreviewPixels = 128;

    // Builds the preview of PGItem at `scale` (the row's).
    void UpdateFromItem(float scale);
    void ItemClicked();
    // The preview's world root, or null.
    engine::SceneObject* Preview() const { return preview_.Get(); }
    // The preview's texture (invalid until first painted).
    const engine::Texture& PreviewTexture() const { return texture_; }
    // Draws the preview into the tile's texture through `renderer`.
    void Paint(engine::Renderer& renderer);
    // Draws every active tile's preview (the window, before it draws the UI).
    static void PaintPreviews(engine::Renderer& renderer);

protected:
    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::SceneObject> preview_;   // the preview's world root
    engine::Texture texture_;                    // what the RawImage shows
};

// One row: a group's name, its underline colour and its tiles.
class PGItemsUI : public engine::Component {
public:
    engine::Ref<engine::SceneObject> PGItemUITemplate;  // the tile template (inactive)
    const PlaygroundItems* PGItems = nullptr;           // the group
    engine::Ref<engine::ui::Text> NameText;
    engine::Ref<engine::SceneObject> ItemHolder;        // the tiles' parent
    engine::Ref<engine::ui::Image> Border, Underline;
    float scale = 1;                                    // the previews' scale
    bool Reverse = false;                               // tiles last to first

    // Rebuilds the row's tiles from PGItems (offered items only).
    void UpdateFromPGItems();
    // The row's tiles, in order.
    std::vector<PGItemUI*> Tiles() const;
};

class PlaygroundItemChooserCanvas : public engine::Component {
public:
    engine::Ref<engine::SceneObject> Content;       // the rows' parent
    engine::Ref<engine::SceneObject> RowTemplate;   // a PGItemsUI row (inactive)
    engine::Ref<engine::SceneObject> CloseButton;

    // The close button: back to the sandbox with the close event.
    void Close();
    // Builds the rows (once; the chooser's start).
    void BuildRows();
    std::vector<PGItemsUI*> Rows() const;

protected:
    void Awake() override;
    void Start() override { BuildRows(); }

private:
    bool built_ = false;
};

// The world object under which previews are built (made on first use, kept across loads).
engine::SceneObject& PreviewsRoot();

} // namespace Solvane

namespace Solvane {
// Registers the sandbox's screen types (chooser, tiles, rows, colour ring, slices, no-ads offer)
// and draws the ring's slice pictures; idempotent.
void RegisterSandboxScreenTypes();
} // namespace Solvane
