/*
 * Tells the component registry which board types and fields exist under which names, and offers
 * one way to set and one to read a piece's colour, whatever the piece is built from.
 * RegisterBoardComponents has to run before those names are looked up; it copies layer names on
 * each call but fills the registry once. ApplyColorChange and GetColorID search a piece for the
 * component that holds its colour, and the first match decides, so the order of their tests
 * matters. ResetLightState clears light state kept outside the pieces.
 */
#include "game/board/BoardComponents.h"

#include "game/board/BallonsLevel.h"
#include "game/board/Baloon.h"
#include "game/board/Bomb.h"
#include "game/board/DiscoBall.h"
#include "game/board/Collider2D.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/EffectTemplates.h"
#include "game/board/Glass.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/board/Platform.h"
#include "game/board/LitPieces.h"
#include "game/board/Rail.h"
#include "game/board/Spawner.h"
#include "game/board/SwitchIndicator.h"
#include "game/board/Switches.h"
#include "game/board/Track.h"

#include "engine/input/Selectable.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/physics2d/PhysicsLayers.h"

#include <stdexcept>
#include <string>

namespace Solvane {

namespace {

// Pairs each colour's name with its number for an enum field. The loop counts in int because an
// enum has no increment, and it includes both ends, so the rule ids -2 and -1 get names too.
engine::EnumNames ColorNames() {
    engine::EnumNames names;
    for (int id = kMinColorId; id <= kMaxColorId; ++id)
        names.emplace_back(std::string(ColorIdName(static_cast<ColorID>(id))), id);
    return names;
}

// Copies the names LayerToName gives into engine::Layers. A layer with an empty name is skipped
// and keeps what Layers already has. GetColorID relies on Layers when it looks up "Star".
void RegisterLayers() {
    for (int i = 0; i < engine::kLayerCount; ++i) {
        // Held by value: the lookup returns a fresh string.
        std::string name = engine::LayerToName(i);
        if (!name.empty()) engine::Layers::SetName(i, name);
    }
}

} // namespace

void RegisterBoardComponents() {
    RegisterLayers();
    auto& reg = engine::ComponentRegistry::Instance();
    // This one name stands for the whole set. A repeated call returns here, which also keeps the
    // spark test below from being added twice, so LightSource must stay among the types registered
    // in this function.
    if (reg.IsRegistered("LightSource")) return;
    // Beams striking a bomb throw sparks off it.
    EffectTemplates::SparkTargets.push_back([](const engine::SceneObject& o) { return o.GetComponent<Bomb>() != nullptr; });

    // The quoted string is the registry's name and the pointer says where the value lives; the two
    // may differ, as with "PortalColor" and Portal::Color. Renaming a C++ member is therefore
    // harmless to stored names as long as the string stays.
    reg.Register<Collider2D>("Collider2D")
        .EnumField("Kind", &Collider2D::Kind, {{"Circle", 0}, {"Box", 1}, {"Edge", 2}})
        .Field("Radius", &Collider2D::Radius)
        .Field("Size", &Collider2D::Size)
        .Field("Offset", &Collider2D::Offset)
        .Field("Points", &Collider2D::Points);

    reg.Register<LightSource>("LightSource")
        .Field("minRayDistance", &LightSource::minRayDistance)
        .Field("minSparksIntensity", &LightSource::minSparksIntensity)
        .Field("MirrorIntensityMul", &LightSource::MirrorIntensityMul)
        .Field("MaxRayDistance", &LightSource::MaxRayDistance)
        .Field("ShowDebug", &LightSource::ShowDebug)
        .Field("DoRaycasts", &LightSource::DoRaycasts)
        .Field("Active", &LightSource::Active)
        .Field("ShowLines", &LightSource::ShowLines)
        .Field("defaultEpsilon", &LightSource::defaultEpsilon)
        .Field("SourceIntensity", &LightSource::SourceIntensity)
        .Field("IsWhite", &LightSource::IsWhite)
        .Field("intensityCutoff", &LightSource::intensityCutoff)
        .Field("UseFrensel", &LightSource::UseFrensel)
        .Field("Air_n", &LightSource::Air_n)
        .Field("MaxRaycastsOverride", &LightSource::MaxRaycastsOverride)
        .Field("PassThroughWrongOrb", &LightSource::PassThroughWrongOrb)
        .Field("Origin", &LightSource::Origin)
        .EnumField("ColorID", &LightSource::ColorID, ColorNames());

    // Pointers written with LightCollectorCore name members of the base class.
    // IntensityToEnergyRate is the value BallonsLevel scales for each balloon: 2 with a drawn rate
    // of 0.9 becomes 1.8.
    reg.Register<LightCollector>("LightCollector")
        .Field("ColorID", &LightCollector::ColorIDField)
        .Field("WrongColorPassThrough", &LightCollectorCore::WrongColorPassThrough)
        .Field("AllButSpecificColor", &LightCollectorCore::AllButSpecificColor)
        .Field("HitAtCenter", &LightCollectorCore::HitAtCenter)
        .Field("Manual", &LightCollectorCore::Manual)
        .Field("EnergyDecayRatePerSecond", &LightCollectorCore::EnergyDecayRatePerSecond)
        .Field("MaxEnergyGrowthRatePerSecond", &LightCollectorCore::MaxEnergyGrowthRatePerSecond)
        .Field("IntensityToEnergyRate", &LightCollectorCore::IntensityToEnergyRate)
        .Field("GoalEnergy", &LightCollectorCore::GoalEnergy);

    // The shape is a set of separate flags, and nothing here keeps two from being true together.
    // The colour has two homes as well: GetColorID reads ReflectedColor when
    // IsColoredSemiReflective is set and ColoredGlassId otherwise.
    reg.Register<Glass>("Glass")
        .Field("IsMirror", &Glass::IsMirror)
        .Field("OneDirectionalMirror", &Glass::OneDirectionalMirror)
        .Field("ColoredGlassId", &Glass::ColoredGlassId)
        .Field("ReflectedColor", &Glass::ReflectedColor)
        .Field("IsColoredSemiReflective", &Glass::IsColoredSemiReflective)
        .Field("HasLight", &Glass::HasLight)
        .Field("MaxLightIntensity", &Glass::MaxLightIntensity)
        .Field("Cauchy_B", &Glass::Cauchy_B)
        .Field("Cauchy_C", &Glass::Cauchy_C)
        .Field("Reflectivity", &Glass::Reflectivity)
        .Field("LerpToOriginalIntensity", &Glass::LerpToOriginalIntensity)
        .Field("circle_npoints_2dcollider", &GlassShape::circle_npoints_2dcollider)
        .Field("circle_npoints_mesh", &GlassShape::circle_npoints_mesh)
        .Field("IsCircle", &GlassShape::IsCircle)
        .Field("IsHalfCircle", &GlassShape::IsHalfCircle)
        .Field("IsPrism", &GlassShape::IsPrism)
        .Field("IsTriangle", &GlassShape::IsTriangle)
        .Field("IsDiamond", &GlassShape::IsDiamond)
        .Field("IsRectangle", &GlassShape::IsRectangle)
        .Field("OpticalRadius1", &GlassShape::OpticalRadius1)
        .Field("OpticalRadius2", &GlassShape::OpticalRadius2)
        .Field("OpticalDistance", &GlassShape::OpticalDistance)
        .Field("FlatDistance", &GlassShape::FlatDistance);
    // A type without fields, whose presence is what counts: GetColorID tests for it. Its
    // registered name equals a Glass field's name, which does not clash because fields are listed
    // per type.
    reg.Register<OneDirectionalMirrorMarker>("OneDirectionalMirror");
    reg.Register<CompositeGlass>("CompositeGlass");

    // Portal colours have their own numbering, 0 to 4, apart from ColorID; GetColorID lists
    // portals among the pieces without a colour.
    reg.Register<Portal>("Portal")
        .EnumField("PortalColor", &Portal::Color, {{"Gold", 0}, {"Purple", 1}, {"Blue", 2}, {"Green", 3}, {"Red", 4}})
        .Field("Other", &Portal::Other)
        .Field("GoldVFX", &Portal::GoldVFX)
        .Field("PurpleVFX", &Portal::PurpleVFX)
        .Field("BlueVFX", &Portal::BlueVFX)
        .Field("GreenVFX", &Portal::GreenVFX)
        .Field("RedVFX", &Portal::RedVFX);
    reg.Register<BlackHole>("BlackHole")
        .Field("EffectRadius", &BlackHole::EffectRadius)
        .Field("SwallowRadius", &BlackHole::SwallowRadius)
        .Field("Force", &BlackHole::Force)
        .Field("DirStep", &BlackHole::DirStep);
    reg.Register<Wall>("Wall");
    reg.Register<Pin>("Pin");
    reg.Register<WallMoveable>("WallMoveable");
    reg.Register<Track>("Track").Field("Margin", &Track::Margin).Field("Size", &Track::Size);
    reg.Register<Door>("Door")
        .Field("MovingDoor", &Door::MovingDoor)
        .Field("OpenDuration", &Door::OpenDuration)
        .Field("CloseDuration", &Door::CloseDuration);
    reg.Register<LightGroup>("LightGroup");
    reg.Register<Switch>("Switch").Field("Target", &Switch::Target).Field("Inverse", &Switch::Inverse);
    reg.Register<AutoMover>("AutoMover")
        .Field("Velocity", &AutoMover::Velocity)
        .Field("Direction", &AutoMover::Direction)
        .Field("Dirty", &AutoMover::Dirty)
        .Field("DestroyBounds", &AutoMover::DestroyBounds);
    reg.Register<Platform>("Platform")
        .Field("Active", &Platform::Active)
        .Field("AllowInteraction", &Platform::AllowInteraction)
        .Field("Track", &Platform::Track)
        .Field("MoveEase", &Platform::MoveEase)
        .Field("MoveDuration", &Platform::MoveDuration)
        .Field("RotateSpeed", &Platform::RotateSpeed);
    reg.Register<Spawner>("Spawner")
        .Field("Active", &Spawner::Active)
        .Field("Template", &Spawner::Template)
        .Field("SpawnPoint", &Spawner::SpawnPoint)
        .Field("interval", &Spawner::interval)
        .Field("velocity", &Spawner::velocity)
        .Field("ScaleDuration", &Spawner::ScaleDuration);
    reg.Register<SwitchIndicator>("SwitchIndicator")
        .Field("LightMR", &SwitchIndicator::LightMR)
        .Field("ColorIDMeshes", &SwitchIndicator::ColorIDMeshes)
        .Field("OffColor", &SwitchIndicator::OffColor);
    // Target leads to the beam whose colour stands for the piece. While it is unset, both colour
    // functions go on to their later tests.
    reg.Register<PoweredLightSource>("PoweredLightSource").Field("Target", &PoweredLightSource::Target);
    reg.Register<Rocket>("Rocket");
    reg.Register<Fireworks>("Fireworks");
    reg.Register<LightBulb>("LightBulb");
    reg.Register<Candle>("Candle");
    reg.Register<Bomb>("Bomb").Field("FuseEffect1", &Bomb::FuseEffect1).Field("SmokeEffect", &Bomb::SmokeEffect);
    // Only settings are listed; the popped and trembling flags start afresh with each object. The
    // colour is missing here because it belongs to the LightCollector on the same object.
    reg.Register<Baloon>("Baloon")
        .Field("RandomColor", &Baloon::RandomColor)
        .Field("offColorL", &Baloon::offColorL)
        .Field("offColorS", &Baloon::offColorS)
        .Field("onColorL", &Baloon::onColorL)
        .Field("onColorS", &Baloon::onColorS)
        .Field("GFX", &Baloon::GFX)
        .Field("VibrateRange", &Baloon::VibrateRange);
    reg.Register<DiscoBall>("DiscoBall")
        .Field("OnEffect", &DiscoBall::OnEffect)
        .Field("NumLights", &DiscoBall::NumLights)
        .Field("DiscoBallVFX", &DiscoBall::DiscoBallVFX);
    // boostAfter and pops are left out: Awake works out the first from the range and Seed, and Pop
    // counts the second. The listed values must be in place before Awake, which reads them.
    reg.Register<BallonsLevel>("BallonsLevel")
        .Field("BalloonTemplate", &BallonsLevel::BalloonTemplate)
        .Field("DiscoTemplate", &BallonsLevel::DiscoTemplate)
        .Field("NBalloons", &BallonsLevel::NBalloons)
        .Field("MaxY", &BallonsLevel::MaxY)
        .Field("MinY", &BallonsLevel::MinY)
        .Field("MaxX", &BallonsLevel::MaxX)
        .Field("MinX", &BallonsLevel::MinX)
        .Field("IntensityVariance", &BallonsLevel::IntensityVariance)
        .Field("BoostAfterMin", &BallonsLevel::BoostAfterMin)
        .Field("BoostAfterMax", &BallonsLevel::BoostAfterMax)
        .Field("Seed", &BallonsLevel::Seed);
    reg.Register<DragableWithRuler>("DragableWithRuler")
        .Field("item_code", &DragableWithRuler::item_code)
        .Field("IsInteractive", &DragableWithRuler::IsInteractive)
        .Field("AllowRotates", &DragableWithRuler::AllowRotates)
        .Field("AllowMoves", &DragableWithRuler::AllowMoves)
        .Field("SingleAxisMove", &DragableWithRuler::SingleAxisMove)
        .Field("ZPosOffset", &DragableWithRuler::ZPosOffset)
        .Field("Snap", &DragableWithRuler::Snap)
        .Field("Track", &DragableWithRuler::Track)
        .Field("Platform", &DragableWithRuler::Platform);
    // The touch package's selectable: what a finger must touch to pick the piece (named apart
    // from the UI's Selectable, the controls' base).
    reg.Register<engine::input::Selectable>("TouchSelectable")
        .EnumField("Shape", &engine::input::Selectable::Shape, {{"Circle", 0}, {"Box", 1}, {"Everywhere", 2}, {"None", 3}})
        .Field("Radius", &engine::input::Selectable::Radius)
        .Field("Size", &engine::input::Selectable::Size)
        .Field("Offset", &engine::input::Selectable::Offset)
        .Field("Priority", &engine::input::Selectable::Priority);
}

// Tests run from special kinds to general ones. A balloon also has a collector, so if the last
// branch took it, the collector would change but Baloon would not redraw, and the old colour could
// stay on show. Going through Baloon::ApplyColorId updates both. A piece that matches no branch is
// no error; an id outside the range throws before anything is changed.
void ApplyColorChange(ColorID colorId, engine::SceneObject& piece) {
    if (!IsValidColorId(colorId))
        throw std::out_of_range("colour id " + std::to_string(static_cast<int>(colorId)) + " is outside -2..7");
    // Switches and doors recolour through their indicators; bombs, balloons, disco balls and powered
    // sources through their own rules (a disco ball's beams and a powered source's are children).
    if (auto* sw = piece.GetComponentInChildren<Switch>(true)) {
        sw->ApplyColorId(colorId);
    } else if (auto* door = piece.GetComponentInChildren<Door>(true); door && door->GetComponent<LightCollector>()) {
        // A door without a collector on its own object does not get here; the later tests still
        // see the piece.
        door->ApplyColorId(colorId);
    } else if (auto* bomb = piece.GetComponent<Bomb>()) {
        bomb->ApplyColorId(colorId);
    } else if (auto* balloon = piece.GetComponent<Baloon>()) {
        balloon->ApplyColorId(colorId);
    } else if (auto* disco = piece.GetComponent<DiscoBall>(); disco && disco->Collector()) {
        disco->Collector()->ApplyColorId(colorId);
    } else if (auto* powered = piece.GetComponent<PoweredLightSource>(); powered && powered->Target.Get()) {
        // The colour of the beam it powers.
        powered->Target.Get()->IsWhite = colorId == ColorID::White;
        // IsWhite is written on each change, not just set for white. Going from white to another
        // colour must clear it, or GetColorID would go on reporting white for this piece.
        powered->Target.Get()->ApplyColorId(colorId);
    } else if (auto* source = piece.GetComponentInChildren<LightSource>(true)) {
        source->IsWhite = colorId == ColorID::White;
        source->ApplyColorId(colorId);
    } else if (auto* glass = piece.GetComponentInChildren<Glass>(true)) {
        glass->ApplyColorId(static_cast<int>(colorId));
    } else if (auto* lc = piece.GetComponentInChildren<LightCollector>(true)) {
        lc->ApplyColorId(colorId);
    }
    // Outside the chain, so the piece's own dragable hears of the colour in addition to whichever
    // branch ran.
    if (auto* dragable = piece.GetComponent<DragableWithRuler>()) dragable->ApplyColorId(colorId);
    LightSource::SetDirty();
}

// Returns the colour to store for a piece. An empty result means a known kind without a colour,
// while an unknown kind throws, so callers can tell the two apart.
std::optional<ColorID> GetColorID(const engine::SceneObject& piece) {
    // The balloon level's own balloons are below it: the script itself has no colour.
    if (piece.GetComponent<BallonsLevel>()) return std::nullopt;
    // A powered source is written with the colour of the beam it powers.
    if (const auto* powered = piece.GetComponent<PoweredLightSource>(); powered && powered->Target.Get())
        return powered->Target.Get()->IsWhite ? ColorID::White : powered->Target.Get()->ColorID;
    if (const Glass* glass = piece.GetComponentInChildren<Glass>(true))
        return static_cast<ColorID>(glass->IsColoredSemiReflective ? glass->ReflectedColor : glass->ColoredGlassId);
    // Tested before the light source because a disco ball has both: its collector holds the colour
    // ApplyColorChange set, and its beams are children.
    if (const LightCollector* lc = piece.GetComponentInChildren<LightCollector>(true))
        return static_cast<ColorID>(lc->ColorIDField);
    if (const LightSource* source = piece.GetComponentInChildren<LightSource>(true)) return source->ColorID;
    // Reached only when no glass, collector or light source was found, so a platform that carries
    // a collector has already returned that collector's colour. Stars are known by their layer,
    // not by a component.
    if (piece.GetComponentInChildren<Wall>(true) || piece.GetComponentInChildren<Pin>(true) ||
        piece.GetComponentInChildren<Portal>(true) || piece.GetComponentInChildren<BlackHole>(true) ||
        piece.GetComponentInChildren<CompositeGlass>(true) ||
        piece.GetComponentInChildren<OneDirectionalMirrorMarker>(true) || piece.GetComponentInChildren<Platform>(true) ||
        piece.GetComponentInChildren<Spawner>(true) || piece.GetComponentInChildren<Track>(true) ||
        piece.Layer() == engine::Layers::NameToLayer("Star"))
        return std::nullopt;
    // A new colourless kind has to join the list above, or asking for its colour ends here.
    throw std::invalid_argument("unexpected scene object to take a colour from: " + piece.Name());
}

// Both calls are static and need no piece, so this works on an empty board too.
void ResetLightState() {
    LightSource::ResetDirty();
    Lines2::Reset();
}

} // namespace Solvane
