/*
 * Builds a level as a scene in its own engine and reports how its light falls for given piece
 * poses. The constructor loads the pieces and picks out the orbs' collectors and the stars;
 * SetPose then only moves a piece, and Trace runs the frame whose results it copies out. The light
 * state lives outside the engine object, so it is reset both before a board is built and after its
 * engine is gone.
 */
#include "tools/levels/BoardSim.h"

#include "game/board/BoardComponents.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/level/LevelTrace.h"
#include "game/look/LookComponents.h"
#include "game/look/Orb.h"
#include "game/look/Star.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"

#include <algorithm>

namespace levels {

using Solvane::LineObj;

// A board without orbs gives false; the count alone would pass it as 0 == 0.
bool TraceOutcome::AllOrbsFill(float minRate) const {
    return !orbRates.empty() && OrbsFilling(minRate) == static_cast<int>(orbRates.size());
}

// The limit is inclusive: rates 0.5 and 0.2 with minRate 0.5 count as 1.
int TraceOutcome::OrbsFilling(float minRate) const {
    return static_cast<int>(std::count_if(orbRates.begin(), orbRates.end(), [&](float r) { return r >= minRate; }));
}

// True when there are no stars, unlike AllOrbsFill with no orbs.
bool TraceOutcome::AllStarsLit() const {
    return std::all_of(starsLit.begin(), starsLit.end(), [](bool b) { return b; });
}

BoardSim::BoardSim(const Solvane::LevelData& data) {
    Solvane::RegisterBoardComponents();
    Solvane::RegisterLookComponents();
    engine::EngineConfig config;
    config.clock = std::make_shared<engine::ManualClock>();
    config.fixedDelta = 1.0 / 60.0;
    engine_ = std::make_unique<engine::Engine>(config);
    Solvane::ResetLightState();

    Solvane::LevelSerializer serializer(Solvane::DefaultTemplatesFolder());
    engine::SceneObject& root = engine::SceneObject::Create("Board");
    pieces_ = serializer.Deserialize(data, &root, true, true);
    if (!serializer.LastErrors().empty()) throw Solvane::LevelFileError(serializer.LastErrors().front());
    Solvane::DressBoard(root);
    for (engine::SceneObject* piece : pieces_) {
        const auto* d = piece->GetComponentInChildren<Solvane::DragableWithRuler>(true);
        // One entry per piece, so movable_ shares its index with pieces_; orbs_ and stars_ hold
        // only matches and do not.
        movable_.push_back(d && d->IsInteractive && d->AllowMoves);
        if (piece->GetComponent<Solvane::Orb>())
            if (auto* lc = piece->GetComponent<Solvane::LightCollector>()) orbs_.push_back(lc);
        if (auto* s = piece->GetComponentInChildren<Solvane::Star>(true)) stars_.push_back(s);
    }
    engine_->RunFrames(1);  // start steps: glass outlines, collector layers
}

BoardSim::~BoardSim() {
    engine_.reset();
    Solvane::ResetLightState();
}

void BoardSim::SetPose(size_t i, Pose pose) {
    engine::Transform& t = pieces_[i]->GetTransform();
    // Pose has no depth, so the piece keeps its own z.
    const float z = t.Position().z;
    t.SetPosition({pose.x, pose.y, z});
    t.SetRotation(engine::Quat::Euler(0, 0, pose.rot));
}

Pose BoardSim::GetPose(size_t i) const {
    const engine::Transform& t = pieces_[i]->GetTransform();
    return {t.Position().x, t.Position().y, t.EulerAngles().z};
}

TraceOutcome BoardSim::Trace() {
    Solvane::LightSource::SetDirty();
    engine_->RunFrames(1);
    TraceOutcome out;
    for (Solvane::LightCollector* lc : orbs_) out.orbRates.push_back(lc->EnergyGrowthRatePerSecond);
    for (Solvane::Star* s : stars_) out.starsLit.push_back(s->State());
    out.lines = Solvane::Lines2::Lines();
    return out;
}

} // namespace levels
