/*
 * Builds the object tree of a ruler in code and registers the builder with the pieces. MakeRuler
 * creates the object inactive, adds the touch circle and the Ruler component, then hangs the
 * pictures below it and stores references to them in the component. The order matters because
 * Ruler::Awake reads those references once. The owner is not set here; until SetOwner is called,
 * both gizmos stay hidden.
 */
#include "game/input/RulerTemplate.h"

#include "game/board/DragableWithRuler.h"
#include "game/input/Ruler.h"
#include "game/look/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Selectable.h"
#include "engine/render/Mesh.h"

namespace Solvane {

namespace {

// A child picture of the ruler, transparent until the ruler shows it.
engine::SceneObject& Picture(engine::SceneObject& ruler, const char* name, engine::Mesh mesh, int order, float alpha = 0) {
    MeshRenderer& r = AddMeshChild(ruler, name, std::move(mesh), order, engine::Color{1, 1, 1, alpha});
    return r.Owner();
}

} // namespace

IPieceRuler* MakeRuler(DragableWithRuler& piece, engine::Vec3 position) {
    engine::SceneObject& o = engine::SceneObject::Create("Ruler " + piece.Owner().Name());
    o.SetActive(false);  // the ruler wakes when the piece activates it, its parts set
    o.GetTransform().SetPosition(position);
    auto& pick = o.AddComponent<engine::input::Selectable>();
    pick.Shape = engine::input::Selectable::PickShape::Circle;
    pick.Radius = kRulerPickRadius;
    pick.Priority = kRulerPickPriority;
    auto& ruler = o.AddComponent<Ruler>();
    // The two old rings start with a visible alpha because Ruler switches them by activation and
    // does not fade them. The four pictures after them start at alpha 0 and are faded in by
    // SpriteWrapper.
    ruler.OldArrows = engine::Ref<engine::SceneObject>(&Picture(o, "OldArrows", engine::Mesh::Ring(1.0f, 1.06f, 48), 60, 1));
    ruler.OldCircle = engine::Ref<engine::SceneObject>(&Picture(o, "OldCircle", engine::Mesh::Ring(1.3f, 1.34f, 48), 60, 0.6f));
    ruler.MoveGizmo = engine::Ref<engine::SceneObject>(&Picture(o, "MoveGizmo", engine::Mesh::Disc(1.1f, 40), 61));
    ruler.MoveHints = engine::Ref<engine::SceneObject>(&Picture(o, "MoveHints", engine::Mesh::Ring(0.6f, 0.66f, 32), 62));
    ruler.AimGizmo = engine::Ref<engine::SceneObject>(&Picture(o, "AimGizmo", engine::Mesh::Ring(1.2f, 1.3f, 48), 61));
    ruler.AimHints = engine::Ref<engine::SceneObject>(&Picture(o, "AimHints", engine::Mesh::Ring(1.4f, 1.44f, 48), 62));
    // The arrow from the piece towards the aiming finger (its object turns; the picture points up).
    engine::SceneObject& dir = engine::SceneObject::Create("AimDir", &o);
    (void)dir.SetParent(&o, false);  // a new child: never refused
    MeshRenderer& arrow = AddMeshChild(dir, "Arrow", engine::Mesh::Line({0, 0.3f}, {0, 1.8f}, 0.06f, engine::Color{1, 1, 1, 0.2f},
                                                                      engine::Color{1, 1, 1, 0.9f}),
                                       63);
    (void)arrow;
    // Starts off; ToggleHints turns it on once an aim has an angle.
    dir.SetActive(false);
    ruler.AimDir = engine::Ref<engine::SceneObject>(&dir);
    return &ruler;
}

// Has to run before a piece makes its ruler, since the piece gets it through this pointer.
void InstallRulerTemplate() { DragableWithRuler::RulerTemplate = MakeRuler; }

} // namespace Solvane
