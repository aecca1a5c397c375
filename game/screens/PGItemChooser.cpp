/*
 * Fills the sandbox chooser from the top down: BuildRows clones a row for each catalogue group,
 * the row clones a tile for each offered item, and the tile builds its piece in the world under
 * PreviewsRoot. From then on a tile lives by the frame: Update waits for its light sources to draw
 * and swaps each for a fixed segment, while PaintPreviews renders the active tiles into their
 * textures. Rows and tiles hold plain pointers into the catalogue, so its groups must outlive
 * them. PGItem or PGItems has to be set before the matching update method is called, since both
 * return at once on null.
 */
#include "game/screens/PGItemChooser.h"

#include "game/board/BoardComponents.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/Collider2D.h"
#include "game/board/Glass.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightSource.h"
#include "game/board/Spawner.h"
#include "game/board/Switches.h"
#include "game/flow/Game.h"
#include "game/level/LevelSerializer.h"
#include "game/look/Lines2Renderer.h"
#include "game/look/LevelView.h"
#include "game/look/LookComponents.h"
#include "game/look/MeshRenderer.h"
#include "game/look/Star.h"
#include "game/sandbox/PlaygroundItems.h"
#include "game/screens/ColorPicker.h"
#include "game/screens/RVNoAdsCanvas.h"
#include "game/screens/UIManager.h"

#include "framework/state/InfraState.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/Placement.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace Solvane {

namespace {

// Far from every board: previews never meet a beam or a touch of the game.
constexpr engine::Vec3 kPreviewsOrigin{5000, 5000, 0};
// Spacing of the previews (one per tile).
constexpr float kPreviewSpacing = 20;

// Slots are handed out once and not reused, so a tile that is rebuilt moves on to a fresh place
// instead of its old one.
int NextPreviewSlot() {
    static int slot = 0;
    return slot++;
}

// Covers the root and its children, and uses DestroyImmediate so the components are gone before
// the next step of the preview's set-up.
template <typename T> void RemoveAll(engine::SceneObject& root) {
    for (T* c : root.GetComponentsInChildren<T>(true)) engine::DestroyImmediate(c);
}

// A zero factor in an item counts as "not set": 0 gives 1, while 0.5 and -1 pass through
// unchanged. Without this, an item with no xScale would be flattened to nothing.
float OneIfZero(float v) { return v == 0 ? 1.0f : v; }

} // namespace

// The static Ref reads null once the object is destroyed, and the next call then makes a new root.
// The root starts inactive, so previews built under it stay inactive in the hierarchy until the
// root is switched on.
engine::SceneObject& PreviewsRoot() {
    static engine::Ref<engine::SceneObject> root;
    if (engine::SceneObject* r = root.Get()) return *r;
    engine::SceneObject& made = engine::SceneObject::Create("PGPreviews");
    engine::DontDestroyOnLoad(&made);
    made.GetTransform().SetPosition(kPreviewsOrigin);
    made.SetActive(false);
    root = engine::Ref<engine::SceneObject>(&made);
    return made;
}

// ---------------------------------------------------------------------------------------------
// PGItemUI
// ---------------------------------------------------------------------------------------------

void PGItemUI::Awake() {
    // The callback holds a Ref instead of a bare `this`, so a click that arrives after the tile is
    // destroyed finds a null Ref and does nothing.
    engine::Ref<PGItemUI> self(this);
    if (auto* b = Owner().GetComponent<engine::ui::Button>()) b->onClick.Subscribe([self] {
        if (self) self->ItemClicked();
    });
}

// Can be called again to rebuild: the old preview and both waiting lists go first, then a new one
// is made. With no Game the method stops after that clean-up, leaving the tile with its name and
// no preview.
void PGItemUI::UpdateFromItem(float scale) {
    if (!PGItem) return;
    if (auto* t = NameText.Get()) t->text = PGItem->Name;
    if (engine::SceneObject* old = preview_.Get()) engine::DestroyImmediate(old);
    lightSourceToUpdate.clear();
    GlassToUpdate.clear();
    linesFound = false;
    Game* g = Game::instance.Get();
    if (!g) return;
    // The tile's own world root: the template's pose is kept relative to it.
    engine::SceneObject& holder = engine::SceneObject::Create("Preview-" + PGItem->Name, &PreviewsRoot());
    // Slot 3 gives a local x of 60, which is 5060 in the world under the root at 5000.
    holder.GetTransform().SetLocalPosition({kPreviewSpacing * float(NextPreviewSlot()), 0, 0});
    // Stored before the piece is made, so that even when the template fails the empty holder is
    // still found and destroyed later.
    preview_ = engine::Ref<engine::SceneObject>(&holder);
    engine::SceneObject* piece = g->Serializer().InstantiateFromItemID(PGItem->Template, &holder);
    if (!piece) {
        engine::Log::Warning("screens: no preview for '" + PGItem->Template + "'");
        return;
    }
    DressBoard(holder);
    // Scale: the item's, the row's and the template's own; z only the item's factor.
    engine::Transform& t = piece->GetTransform();
    const float s = PGItem->Scale;
    const engine::Vec3 own = t.LocalScale();
    // With Scale 0.5, a row scale of 2, a template x of 1.2 and xScale 0, x becomes 0.5 * 2 * 1.2
    // * 1 = 1.2. The template's own z scale is replaced, not multiplied.
    t.SetLocalScale({s * scale * own.x * OneIfZero(PGItem->xScale), s * scale * own.y * OneIfZero(PGItem->yScale),
                     OneIfZero(PGItem->zScale)});
    // Offsets and angles are added to the template's own pose and are not multiplied by the scale
    // factors above.
    t.SetLocalPosition(t.LocalPosition() + engine::Vec3{PGItem->xOffset, PGItem->yOffset, 0});
    t.SetLocalEulerAngles(t.LocalEulerAngles() + engine::Vec3{PGItem->xRotate, PGItem->yRotate, PGItem->zRotate});
    // Inert: nothing of the preview takes part in the game.
    RemoveAll<DragableWithRuler>(*piece);
    // The star must be switched to always on first, because its component is gone right after.
    for (Star* star : piece->GetComponentsInChildren<Star>(true)) {
        star->SetAlwaysOn();
        engine::DestroyImmediate(star);
    }
    // These three types are looked for on the piece's own object only, whereas RemoveAll also goes
    // through its children.
    for (BlackHole* c : piece->GetComponents<BlackHole>()) engine::DestroyImmediate(c);
    for (Door* c : piece->GetComponents<Door>()) engine::DestroyImmediate(c);
    for (Spawner* c : piece->GetComponents<Spawner>()) engine::DestroyImmediate(c);
    RemoveAll<Portal>(*piece);
    RemoveAll<Collider2D>(*piece);
    for (Glass* glass : piece->GetComponentsInChildren<Glass>(true)) GlassToUpdate.emplace_back(glass);
    for (LightSource* source : piece->GetComponentsInChildren<LightSource>(true)) {
        source->MaxRayDistance = PGItem->maxDist;
        source->DoRaycasts = false;
        lightSourceToUpdate.emplace_back(source);
    }
    // Called once after the loop, when each source already has its distance and raycast setting; a
    // piece without sources asks for no light update.
    if (!lightSourceToUpdate.empty()) LightSource::SetDirty();
}

void PGItemUI::Update() {
    // Glass: once meshed, its optics stay out of the game (the look keeps the shape).
    std::erase_if(GlassToUpdate, [](const engine::Ref<Glass>& g) { return !g || !g->Mesh().vertices.empty(); });
    // Light: wait for a drawn segment, then freeze each source's one segment from the next frame.
    std::erase_if(lightSourceToUpdate, [](const engine::Ref<LightSource>& s) { return !s; });
    if (lightSourceToUpdate.empty()) return;
    // This pass returns even when it finds a segment, so freezing starts one Update later.
    // linesFound then stays true until UpdateFromItem resets it.
    if (!linesFound) {
        for (const auto& s : lightSourceToUpdate)
            if (s->LastLine().from != s->LastLine().to) linesFound = true;
        return;
    }
    Lines2Renderer* lines2 = Lines2Renderer::Instance.Get();
    std::vector<engine::Ref<LightSource>> keep;
    // Sources that have drawn are frozen and dropped; those whose segment still has zero length go
    // into `keep` and are tried again next frame. Dead refs were erased above, so Get() is not
    // tested here.
    for (const auto& ref : lightSourceToUpdate) {
        LightSource* source = ref.Get();
        const LineObj& line = source->LastLine();
        if (line.from == line.to) {
            keep.push_back(ref);
            continue;
        }
        if (lines2) {
            // The segment is built from `line` before the source that supplied it is destroyed;
            // the two steps cannot be swapped.
            engine::SceneObject& segment = lines2->CreateSegmentObject(line);
            lines2->SetupLine(line, segment);
            // Under the source, where the beam was drawn (a live parent never refuses a child).
            (void)segment.SetParent(&source->Owner(), true);
            segment.SetActive(true);
        }
        source->Active = false;
        // Only the component goes. Its object stays, because it is now the parent of the frozen
        // segment.
        engine::DestroyImmediate(source);
    }
    lightSourceToUpdate = std::move(keep);
}

// The preview hangs under PreviewsRoot, not under the tile, so the tile's own activation does not
// reach it and has to be passed on by hand. Before the first UpdateFromItem there is no preview
// and nothing happens.
void PGItemUI::OnEnable() {
    if (engine::SceneObject* p = preview_.Get()) p->SetActive(true);
}

void PGItemUI::OnDisable() {
    if (engine::SceneObject* p = preview_.Get()) p->SetActive(false);
}

// As the preview is no child of the tile, it would otherwise remain under the root, which is kept
// across scene loads.
void PGItemUI::OnDestroy() {
    if (engine::SceneObject* p = preview_.Get()) engine::Destroy(p);
}

void PGItemUI::ItemClicked() {
    if (!PGItem) return;
    if (UIManager* ui = UIManager::Find()) ui->PGItemClicked(*PGItem);
}

// The texture is created on the first paint that has a preview; if creation fails, the next call
// tries again. The RawImage is given a pointer to this tile's own texture_, not a copy.
void PGItemUI::Paint(engine::Renderer& renderer) {
    engine::SceneObject* preview = preview_.Get();
    if (!preview) return;
    if (!texture_.Valid()) texture_ = renderer.CreateRenderTexture(kPreviewPixels, kPreviewPixels);
    if (!texture_.Valid()) return;
    if (engine::SceneObject* holder = PreviewHolder.Get())
        if (auto* raw = holder->GetComponent<engine::ui::RawImage>()) raw->texture = &texture_;
    // Every renderer of the preview's tree, through an orthographic camera on its root.
    engine::DrawList list;
    // Meshes without indices and, below, lines of fewer than two points have nothing to draw and
    // are left out. Both kinds share one list with their sortingOrder.
    for (MeshRenderer* mr : preview->GetComponentsInChildren<MeshRenderer>(false))
        if (mr->enabled && !mr->mesh.indices.empty())
            list.Add(mr->mesh, engine::PlacementOf(mr->Owner().GetTransform()), mr->material, mr->sortingOrder);
    for (PolylineRenderer* pr : preview->GetComponentsInChildren<PolylineRenderer>(false))
        if (pr->enabled && pr->points.size() >= 2)
            list.AddPolyline(pr->points, pr->closed, pr->widthPixels, engine::PlacementOf(pr->Owner().GetTransform()),
                             pr->material, pr->sortingOrder);
    engine::Camera cam;
    cam.orthographic = true;
    // The size is half the visible height: a span of 2.4 gives 1.2, so 128 pixels cover 2.4 units,
    // about 53 pixels per unit.
    cam.orthographicSize = previewSpan * 0.5f;
    // The camera is centred on the holder, not on the piece, so an item's xOffset and yOffset show
    // up as a shift within the tile.
    const engine::Vec3 at = preview->GetTransform().Position();
    cam.position = {at.x, at.y, -10};
    // Leaving here before Clear matters: without the tile's target set, the clear and the drawing
    // would land elsewhere.
    if (!renderer.SetTarget(&texture_).ok) return;
    // An opaque ground, the tile's own colour: beams and glows add light, which a transparent
    // texture would lose when the tile draws it.
    engine::Color ground = LevelView::kBackground;
    if (auto* tileImage = Owner().GetComponent<engine::ui::Image>()) ground = tileImage->color;
    ground.a = 1;
    renderer.Clear(ground);
    list.Render(renderer, cam);
    (void)renderer.SetTarget(nullptr);  // back to the output, which always takes it
}

// Tiles that are not active are skipped and keep the picture they were last given.
void PGItemUI::PaintPreviews(engine::Renderer& renderer) {
    for (PGItemUI* tile : engine::FindObjectsOfType<PGItemUI>(false))
        if (tile->Owner().ActiveInHierarchy()) tile->Paint(renderer);
}

// ---------------------------------------------------------------------------------------------
// PGItemsUI
// ---------------------------------------------------------------------------------------------

void PGItemsUI::UpdateFromPGItems() {
    // Safe to repeat, as old tiles are removed before new ones are made. If the holder or the
    // template is missing, only the name and border colour are updated.
    if (!PGItems) return;
    engine::ui::Image* underline = Underline.Get();
    if (underline && Border.Get()) Border->color = underline->color;
    if (auto* t = NameText.Get()) t->text = PGItems->Name;
    engine::SceneObject* holder = ItemHolder.Get();
    engine::SceneObject* tileTemplate = PGItemUITemplate.Get();
    if (!holder || !tileTemplate) return;
    // The children are copied into a separate list first, because destroying them changes the
    // holder's own list.
    std::vector<engine::SceneObject*> old = holder->Children();
    for (auto it = old.rbegin(); it != old.rend(); ++it) engine::DestroyImmediate(*it);
    Zantic::Zanlib::InfraState* infra = Zantic::Zanlib::InfraState::Instance;
    const bool developer = infra && infra->ForceDev.Value();
    // Works on a copy so the row can set the order without altering the shared catalogue. Either
    // flag reverses the tiles; setting both still reverses them once.
    PlaygroundItems ordered = *PGItems;
    ordered.Reverse = Reverse || PGItems->Reverse;
    for (const PlaygroundItem* item : OfferedItems(ordered, developer)) {
        // `ordered` is a copy: point the tile at the catalogue's own record.
        const PlaygroundItem* own = &PGItems->Items[static_cast<size_t>(item - ordered.Items.data())];
        engine::SceneObject& tileObject = engine::Instantiate(*tileTemplate, holder);
        tileObject.SetName(own->Name);
        tileObject.SetActive(true);
        PGItemUI* tile = tileObject.GetComponent<PGItemUI>();
        if (!tile) continue;
        tile->PGItem = own;
        tile->UpdateFromItem(scale);
        if (underline && tile->Border.Get()) tile->Border->color = underline->color;
    }
}

// Follows the order of the holder's children and skips those without a PGItemUI. The pointers are
// good only until the row is rebuilt.
std::vector<PGItemUI*> PGItemsUI::Tiles() const {
    std::vector<PGItemUI*> out;
    if (engine::SceneObject* holder = ItemHolder.Get())
        for (engine::SceneObject* child : holder->Children())
            if (auto* tile = child->GetComponent<PGItemUI>()) out.push_back(tile);
    return out;
}

// ---------------------------------------------------------------------------------------------
// PlaygroundItemChooserCanvas
// ---------------------------------------------------------------------------------------------

void PlaygroundItemChooserCanvas::Awake() {
    engine::Ref<PlaygroundItemChooserCanvas> self(this);
    if (auto* b = CloseButton.Get() ? CloseButton.Get()->GetComponent<engine::ui::Button>() : nullptr)
        b->onClick.Subscribe([self] {
            if (self) self->Close();
        });
}

// Without a UIManager the canvas just hides itself.
void PlaygroundItemChooserCanvas::Close() {
    if (UIManager* ui = UIManager::Find()) ui->PlaygroundItemChooserClosed(true);
    else Owner().SetActive(false);
}

void PlaygroundItemChooserCanvas::BuildRows() {
    if (built_) return;
    // Set before the checks below, so an attempt that stops early is not repeated by a later call.
    built_ = true;
    engine::SceneObject* content = Content.Get();
    engine::SceneObject* rowTemplate = RowTemplate.Get();
    if (!content || !rowTemplate) return;
    const PlaygroundCatalogue* catalogue = nullptr;
    // A catalogue that fails to load is logged and leaves the chooser without rows, instead of
    // letting the exception escape from Start.
    try {
        catalogue = &PlaygroundCatalogue::Shipped();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("screens: the sandbox catalogue does not load: ") + e.what());
        return;
    }
    for (const auto& group : catalogue->Groups()) {
        engine::SceneObject& rowObject = engine::Instantiate(*rowTemplate, content);
        rowObject.SetName(group->Name);
        rowObject.SetActive(true);
        PGItemsUI* row = rowObject.GetComponent<PGItemsUI>();
        if (!row) continue;
        // The group and its scale must be in place before UpdateFromPGItems, which reads both
        // while building the tiles.
        row->PGItems = group.get();
        row->scale = group->scale;
        row->UpdateFromPGItems();
        // A group with nothing to offer here (developer pieces only) shows no empty row.
        if (row->Tiles().empty()) rowObject.SetActive(false);
    }
}

// Tests ActiveSelf, so rows still count while the whole chooser is hidden, but those BuildRows
// switched off for having no tiles do not.
std::vector<PGItemsUI*> PlaygroundItemChooserCanvas::Rows() const {
    std::vector<PGItemsUI*> out;
    if (engine::SceneObject* content = Content.Get())
        for (engine::SceneObject* child : content->Children())
            if (auto* row = child->GetComponent<PGItemsUI>(); row && child->ActiveSelf()) out.push_back(row);
    return out;
}

} // namespace Solvane

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

namespace Solvane {

void RegisterSandboxScreenTypes() {
    AddColorRingSprites(8);
    auto& r = engine::ComponentRegistry::Instance();
    // PGItemUI is registered first and stands for the whole set: if it is known, the rest is
    // skipped. The ring sprites are requested before this test, so on every call.
    if (r.Find<PGItemUI>()) return;
    // Only the set-up fields are registered; the item, the waiting lists and the preview are
    // filled at run time. The names are plain strings, so renaming a member does not rename its
    // registered field.
    r.Register<PGItemUI>("PGItemUI")
        .Field("NameText", &PGItemUI::NameText)
        .Field("PreviewHolder", &PGItemUI::PreviewHolder)
        .Field("Border", &PGItemUI::Border)
        .Field("previewSpan", &PGItemUI::previewSpan);
    r.Register<PGItemsUI>("PGItemsUI")
        .Field("PGItemUITemplate", &PGItemsUI::PGItemUITemplate)
        .Field("NameText", &PGItemsUI::NameText)
        .Field("ItemHolder", &PGItemsUI::ItemHolder)
        .Field("Border", &PGItemsUI::Border)
        .Field("Underline", &PGItemsUI::Underline)
        .Field("scale", &PGItemsUI::scale)
        .Field("Reverse", &PGItemsUI::Reverse);
    r.Register<PlaygroundItemChooserCanvas>("PlaygroundItemChooserCanvas")
        .Field("Content", &PlaygroundItemChooserCanvas::Content)
        .Field("RowTemplate", &PlaygroundItemChooserCanvas::RowTemplate)
        .Field("CloseButton", &PlaygroundItemChooserCanvas::CloseButton);
    r.Register<ColorSliceUI>("ColorSliceUI").Field("ColorId", &ColorSliceUI::ColorId).Field("Image", &ColorSliceUI::Image);
    r.Register<ColorPicker>("ColorPicker")
        .Field("Circle", &ColorPicker::Circle)
        .Field("CloseButton", &ColorPicker::CloseButton)
        .Field("MinClickDistance", &ColorPicker::MinClickDistance)
        .Field("MaxClickDistance", &ColorPicker::MaxClickDistance);
    r.Register<RVNoAdsCanvas>("RVNoAdsCanvas")
        .Field("WatchButton", &RVNoAdsCanvas::WatchButton)
        .Field("NoThanksButton", &RVNoAdsCanvas::NoThanksButton);
}

} // namespace Solvane
