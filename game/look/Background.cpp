// Background.cpp: the grid, the picture plane and the choice between them.
#include "game/look/Background.h"

#include "game/board/Config.h"
#include "game/look/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/render/Renderer.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Solvane {

namespace {

// Shows either a line grid or a picture plane behind the board. LoadPictures fills the image list,
// SingletonAwake builds both renderers, and LevelReady or PlaygroundOpen picks one by setting
// gridOn_ and shown_. Choosing a picture makes no texture: Prepare, which needs the renderer and
// camera, creates it on first use and fits the plane to the view. Pictures must be loaded before
// LevelReady, or it falls back to the grid.
constexpr float kPlaneZ = 1;        // behind the level plane (the camera looks down +z)
constexpr float kGridExtent = 40;   // the grid covers this square, whatever the window's shape
constexpr float kGridStep = 0.5f;   // world units between lines
constexpr float kGridLine = 0.025f; // line width, world units (two pixels at the design size)
const engine::Color kGridColor{0.075f, 0.085f, 0.13f, 1};
const engine::Color kGridMajorColor{0.11f, 0.12f, 0.18f, 1};

// Thin quads every half unit, a brighter one every two units.
engine::Mesh GridMesh() {
    engine::Mesh grid;
    // 40 / 0.5 gives 80 steps, and the inclusive loop below draws 81 lines each way, from -20 to
    // 20, so both borders are closed.
    const int lines = int(kGridExtent / kGridStep);
    const float half = kGridExtent / 2;
    for (int i = 0; i <= lines; ++i) {
        const float at = -half + float(i) * kGridStep;
        const engine::Color c = (i % 4 == 0) ? kGridMajorColor : kGridColor;
        grid.Append(engine::Mesh::Line({at, -half}, {at, half}, kGridLine, c, c));
        grid.Append(engine::Mesh::Line({-half, at}, {half, at}, kGridLine, c, c));
    }
    return grid;
}

// "grid", "rotate" or a decimal picture index.
enum class Choice { Grid, Rotate, Index };
struct Setting {
    Choice choice = Choice::Grid;
    int index = 0;
};

// Needs at least one picture, since the warning prints the range up to pictures - 1. With three
// pictures "2" is accepted, while "3", "-1", "2x" and "+1" warn and give the grid.
Setting ReadSetting(const std::string& value, size_t pictures) {
    if (value == "grid") return {};
    if (value == "rotate") return {Choice::Rotate, 0};
    int index = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
    // The end check refuses trailing characters, and a number too large for int sets ec. Refusing
    // negatives keeps -1 free for the sandbox picture.
    if (ec == std::errc() && end == value.data() + value.size() && index >= 0 && size_t(index) < pictures)
        return {Choice::Index, index};
    engine::Log::Warning("background: \"" + value.substr(0, 40) + "\" is not grid, rotate or a picture 0.." +
                         std::to_string(int(pictures) - 1) + "; the grid is shown");
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AutoFitScreen
// ---------------------------------------------------------------------------------------------

PlaneFit AutoFitScreen::Fit(const engine::Camera& cam, float aspect, float planeZ, float fixedAspect) {
    const float d = std::fabs(cam.position.z - planeZ);
    // Height of the view at the plane's depth. A 60 degree field of view at distance 10 gives 2 *
    // 10 * tan(30°), about 11.55; an orthographic view does not depend on distance.
    float h = cam.orthographic ? 2 * cam.orthographicSize
                               : 2 * d * std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    float w = h * aspect;
    // fixedAspect is height over width, and just one side grows, so the plane still covers the
    // view. For a view 9 wide and 16 high, 2 raises the height to 18 and 1 widens it to 16; zero
    // or less keeps the view's shape.
    if (fixedAspect > 0 && w > 0) {
        if (fixedAspect > h / w) h = fixedAspect * w;
        else w = h / fixedAspect;
    }
    return {w, h};
}

void AutoFitScreen::FitTo(const engine::Camera& cam, float aspect) {
    engine::Transform& t = Owner().GetTransform();
    const PlaneFit fit = Fit(cam, aspect, t.Position().z, FixedAspect);
    // The plane's quad is 10 by 10 units, so a tenth of the wanted size is the scale. This is a
    // local scale: it gives the right world size under unscaled parents.
    t.SetLocalScale({fit.width / 10, fit.height / 10, 1});
    const engine::Vec3 p = t.Position();
    t.SetPosition({cam.position.x, cam.position.y, p.z});
}

// ---------------------------------------------------------------------------------------------
// BackgroundScript
// ---------------------------------------------------------------------------------------------

int BackgroundScript::LoadPictures(const std::filesystem::path& folder) {
    backgrounds.clear();
    for (int i = 0;; ++i) {
        engine::Image image;
        const std::filesystem::path file = folder / ("background_" + std::to_string(i) + ".png");
        // The first gap or unreadable file ends the list: with 0, 1 and 3 on disk two pictures
        // load. This keeps a picture's file number equal to its index in the vector.
        if (!std::filesystem::exists(file) || !engine::LoadPng(file.string(), image).ok) break;
        backgrounds.push_back(std::move(image));
    }
    engine::Image sandbox;
    if (engine::LoadPng((folder / "sandbox_background.png").string(), sandbox).ok) SandboxBackground = std::move(sandbox);
    textures_.clear();
    // Makes the next Prepare size the texture slots anew for the changed picture count.
    texturesOf_ = nullptr;
    return int(backgrounds.size());
}

void BackgroundScript::SingletonAwake() {
    engine::SceneObject& self = Owner();
    GridMR = &AddMeshChild(self, "Grid", GridMesh(), 0);
    GridMR->material.renderQueue = kBackgroundQueue;
    GridMR->material.blend = engine::BlendMode::Opaque;
    GridMR->Owner().GetTransform().SetLocalPosition({0, 0, kPlaneZ * 0.5f});
    BackgroundMR = &AddMeshChild(self, "BackgroundPlane", engine::Mesh::Quad({10, 10}), -1);
    BackgroundMR->material.renderQueue = kBackgroundQueue;
    BackgroundMR->material.blend = engine::BlendMode::Opaque;
    BackgroundMR->Owner().GetTransform().SetLocalPosition({0, 0, kPlaneZ});
    fit_ = &BackgroundMR->Owner().AddComponent<AutoFitScreen>();
    // Comes after both renderers exist, so that one is switched on and the other off until a level
    // picks.
    ShowGrid();
}

void BackgroundScript::Start() {
    LevelReady();
    // "rotate" steps back once, so the first level loaded afterwards shows the same picture.
    const int n = int(backgrounds.size());
    // With three pictures and index 0 showing, this leaves -1, and the next LevelReady computes
    // ((0 % 3) + 3) % 3 = 0 again. Testing n first avoids a remainder by zero.
    if (GameConf().background.value_or("") == "rotate" && n > 0) currBackgroundIndex = (currBackgroundIndex - 1) % n;
}

// Under "rotate" each call moves on one picture, so call it once per level; a repeated call skips
// a picture.
void BackgroundScript::LevelReady() {
    const int n = int(backgrounds.size());
    // Without pictures every setting shows the grid (nothing to rotate through or index).
    const Setting s = n > 0 ? ReadSetting(GameConf().background.value_or("grid"), size_t(n)) : Setting{};
    if (s.choice == Choice::Grid) {
        ShowGrid();
        return;
    }
    // A truncating remainder can leave -1 after the start's step back: count it from the end.
    const int index = s.choice == Choice::Rotate ? (((currBackgroundIndex + 1) % n) + n) % n : s.index;
    currBackgroundIndex = index;
    ShowPicture(index);
}

void BackgroundScript::PlaygroundOpen() {
    if (!GameConf().backgroung_pg || SandboxBackground.Empty()) return;
    // -1 selects the sandbox picture. currBackgroundIndex is left alone, so rotation later goes on
    // from the last level's picture.
    ShowPicture(-1);
}

bool BackgroundScript::GridShown() const { return gridOn_ && GridMR && GridMR->enabled; }
// Can be false while a picture is chosen, because Prepare disables the plane when it has no valid
// texture.
bool BackgroundScript::PlaneShown() const { return !gridOn_ && BackgroundMR && BackgroundMR->enabled; }

void BackgroundScript::ShowGrid() {
    gridOn_ = true;
    shown_ = 0;
    if (GridMR) GridMR->enabled = true;
    if (BackgroundMR) BackgroundMR->enabled = false;
}

void BackgroundScript::ShowPicture(int index) {
    gridOn_ = false;
    shown_ = index;
    if (GridMR) GridMR->enabled = false;
    if (BackgroundMR) {
        BackgroundMR->enabled = true;
        BackgroundMR->material.texture = nullptr;  // set from the picture by the next Prepare
        BackgroundMR->material.SetFloat(kBaseMap, float(index));
    }
}

const engine::Image* BackgroundScript::PictureImage(int index) const {
    // Tested before the range check, which would refuse -1 as negative.
    if (index == -1) return SandboxBackground.Empty() ? nullptr : &SandboxBackground;
    if (index < 0 || size_t(index) >= backgrounds.size()) return nullptr;
    return &backgrounds[size_t(index)];
}

void BackgroundScript::Prepare(engine::Renderer& renderer, const engine::Camera& cam) {
    if (gridOn_ || !BackgroundMR) return;
    const engine::Viewport vp = renderer.TargetSize();
    // Refitted on every call, so the plane follows camera moves and changes of the target's size.
    if (fit_) fit_->FitTo(cam, vp.Aspect());
    // One texture per picture, made by the renderer that draws them, once.
    if (texturesOf_ != &renderer) {
        textures_.clear();
        // The extra last slot is for the sandbox picture: three pictures use slots 0 to 2, and
        // shown_ == -1 maps to slot 3.
        textures_.resize(backgrounds.size() + 1);
        texturesOf_ = &renderer;
    }
    const size_t slot = shown_ == -1 ? backgrounds.size() : size_t(shown_);
    if (slot >= textures_.size()) return;
    engine::Texture& tex = textures_[slot];
    // A slot left invalid, by a missing image or a failed creation, is tried again on the next
    // call.
    if (!tex.Valid())
        if (const engine::Image* image = PictureImage(shown_)) tex = renderer.CreateTexture(*image);
    BackgroundMR->material.texture = tex.Valid() ? &tex : nullptr;
    BackgroundMR->enabled = tex.Valid();  // never a blank plane over the board's colour
}

BackgroundScript& AddBackground(engine::SceneObject& parent) {
    engine::SceneObject& o = engine::SceneObject::Create("Background", &parent);
    (void)o.SetParent(&parent, false);
    auto& bg = o.AddComponent<BackgroundScript>();
    // Zero pictures is not a failure: the component is still returned and shows the grid. The
    // sandbox picture is not part of this count.
    if (bg.LoadPictures(engine::AssetsFolder::Path("textures")) == 0)
        engine::Log::Warning("background: no pictures in " + engine::AssetsFolder::Path("textures").string());
    return bg;
}

// ---------------------------------------------------------------------------------------------
// SharedGameEnv
// ---------------------------------------------------------------------------------------------

void SharedGameEnv::Awake() {
    if (GridMR) GridMR->enabled = true;
    // The grid stays as the backdrop here, and the other background is deactivated if it is set
    // and still exists.
    if (engine::SceneObject* bg = NewBackground.Get()) bg->SetActive(false);
}

} // namespace Solvane
