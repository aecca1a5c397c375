// Background.h: what lies under the board: a grid, or a picture on a plane that covers the view
// (one of the background pictures, changing level by level, or the sandbox's own).
//
// `BackgroundScript` (one per scene) builds both at creation, on render queue `kBackgroundQueue`
// behind the pieces, and reads the configuration: `background` "grid" shows the grid, "rotate"
// the next picture at every level, a number always that picture; `backgroung_pg` lets the
// sandbox show its picture. The pictures are made by tools/make_textures.py. The renderer owns
// textures, so the pictures are kept as images and made into textures by the first frame drawn
// (`Prepare`), which also fits the plane to the frame's camera (`AutoFitScreen`).
//
// `SharedGameEnv` switches the grid on and a replaced background object off at creation.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "framework/base/Singleton.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Renderer;
class SceneObject;
}

namespace Solvane {

class MeshRenderer;

// ---------------------------------------------------------------------------------------------
// AutoFitScreen: a plane sized to cover the camera's view at its depth
// ---------------------------------------------------------------------------------------------

// The visible width and height at the plane (10-unit plane scale = size / 10).
struct PlaneFit {
    float width = 0;
    float height = 0;
};

class AutoFitScreen : public engine::Component {
public:
    float FixedAspect = 0;  // height / width the plane keeps (0: the camera's)

    // The view's width and height at distance |camera z - planeZ| for a camera aspect (width /
    // height), widened to `fixedAspect` when one is given.
    static PlaneFit Fit(const engine::Camera& cam, float aspect, float planeZ, float fixedAspect);
    // Scales the object's 10-unit plane to cover the view and puts it at the camera's y.
    void FitTo(const engine::Camera& cam, float aspect);
};

// ---------------------------------------------------------------------------------------------
// BackgroundScript
// ---------------------------------------------------------------------------------------------

class BackgroundScript : public Zantic::Zanlib::Singleton<BackgroundScript> {
public:
    static constexpr const char* kBaseMap = "_BaseMap";  // the plane material's picture property

    MeshRenderer* GridMR = nullptr;                 // the grid
    MeshRenderer* BackgroundMR = nullptr;           // the picture plane
    engine::Image SandboxBackground;                // the sandbox's picture
    std::vector<engine::Image> backgrounds;         // the level pictures
    int currBackgroundIndex = 0;                    // the picture shown (or last shown)

    // Loads the pictures of a folder (background_0.png, background_1.png, ... and
    // sandbox_background.png); missing ones are skipped. Returns how many level pictures it read.
    int LoadPictures(const std::filesystem::path& folder);

    // A level is coming: grid or picture as the configuration says.
    void LevelReady();
    // The sandbox opened: its picture, when the configuration lets it.
    void PlaygroundOpen();

    // The picture on the plane (-1: the sandbox's), or none while the grid shows.
    int ShownPicture() const { return shown_; }
    bool GridShown() const;
    bool PlaneShown() const;

    // Before a frame is drawn: the shown picture as a texture of this renderer, and the plane
    // fitted to the frame's camera.
    void Prepare(engine::Renderer& renderer, const engine::Camera& cam);

protected:
    void SingletonAwake() override;
    void Start() override;

private:
    void ShowGrid();
    void ShowPicture(int index);  // -1: the sandbox's
    const engine::Image* PictureImage(int index) const;

    AutoFitScreen* fit_ = nullptr;
    int shown_ = 0;                         // as ShownPicture
    bool gridOn_ = true;
    engine::Renderer* texturesOf_ = nullptr;  // the renderer the textures below belong to
    std::vector<engine::Texture> textures_;   // per picture; the sandbox's last
};

// A child "Background" of `parent` carrying the background, with the shipped pictures
// (assets/textures) loaded.
BackgroundScript& AddBackground(engine::SceneObject& parent);

// The grid, the plane and the switch between them, as the background's objects.
class SharedGameEnv : public engine::Component {
public:
    MeshRenderer* GridMR = nullptr;                // switched on at creation
    engine::Ref<engine::SceneObject> NewBackground; // switched off at creation

protected:
    void Awake() override;
};

} // namespace Solvane
