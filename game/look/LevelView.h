// LevelView.h: a level file shown on screen: its pieces built from the templates, dressed with
// their looks (orbs, stars, glass, sources, walls), the beam renderer, and the camera over the
// level plane; stepped at 60 frames per second and drawn into any renderer.
//
//   LevelView view(templates);
//   view.Load(levelJson);               // throws LevelFileError for a bad file
//   view.Step(30);
//   view.Render(*renderer);
//
// The board is set up as a loaded, interactive level (`GameView::SetPlayingLevel`) and dressed
// with its looks (LookComponents.h). Main thread; one at a time.
#pragma once

#include "engine/core/Engine.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "game/level/LevelSerializer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Renderer;
class SceneObject;
}

namespace Solvane {

class LevelSerializer;
class Lines2Renderer;

// The design area every level is laid out in: 6.75 x 12 world units, 540 x 960 pixels.
inline constexpr float kDesignWidth = 6.75f;
inline constexpr float kDesignHeight = 12;
inline constexpr float kDesignPixelsPerUnit = 80;

// Pixels per world unit that fit the design area into a target: a larger, high-DPI or taller
// window shows the level larger, never smaller (80 at 540 x 960).
float LevelPixelsPerUnit(engine::Viewport viewport);
// The camera framing the level plane for a target of this size: the design area fitted and
// centred; a target of another shape shows more around it.
engine::Camera LevelCamera(engine::Viewport viewport);

// Draws a level scene of `world` into the renderer's target: background, lens, pieces and beams
// in that order, through the level camera (shaken by the running screen shake). LevelView and
// the game's window both draw with it.
void RenderLevelScene(engine::Renderer& renderer, engine::World& world);

class LevelView {
public:
    // Background of the board (under the background pictures, when there are any).
    static constexpr engine::Color kBackground{0.03f, 0.032f, 0.05f, 1};

    // An engine on a manual clock at 60 frames per second; `realClock` uses the system clock
    // (a live window).
    explicit LevelView(std::filesystem::path templatesFolder, bool realClock = false);
    ~LevelView();
    LevelView(const LevelView&) = delete;
    LevelView& operator=(const LevelView&) = delete;

    // Builds the level's pieces and dresses them.
    void Load(std::string_view levelJson);
    // The same for a level file already parsed and checked (read and parsed once).
    void Load(LevelFileData file);
    // Loads a level scene document (pieces that name each other: switches and their targets,
    // platforms and rails) beside the board and dresses it. Throws engine::SceneError.
    void LoadScene(const engine::Json& scene, const std::string& source = "scene");
    // Whether a parsed document is a level scene ({"name", "objects"}) rather than a level file.
    static bool IsLevelScene(const engine::Json& doc);
    // Runs frames.
    void Step(int frames = 1);
    // Draws the current frame (background, meshes, beams, lens) into the renderer's target.
    void Render(engine::Renderer& renderer);

    engine::Engine& GetEngine() { return *engine_; }
    engine::SceneObject& Board() { return *board_; }
    const std::vector<engine::SceneObject*>& Pieces() const { return pieces_; }
    Lines2Renderer& Beams() { return *beams_; }

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<LevelSerializer> serializer_;
    engine::SceneObject* board_ = nullptr;
    engine::SceneObject* scene_ = nullptr;  // beams, shake, lens
    Lines2Renderer* beams_ = nullptr;
    std::vector<engine::SceneObject*> pieces_;
};

} // namespace Solvane
