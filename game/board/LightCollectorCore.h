// LightCollectorCore.h: the energy store of a lit piece, without its scene object.
//
// The tracer resets a collector before it traces (`Clear`, once per frame) and feeds it one
// share per beam that ends on it (`HitByLight`); the shares of a frame become a growth rate.
// Once per frame, after the tracing, `Update` integrates energy toward `GoalEnergy` (or lets it
// decay), keeps it within [0, GoalEnergy] and moves the state machine
// Empty -> Increasing -> Complete -> Decreasing -> Empty, raising one event per state entered
// (a jump over a state raises that state's event too, first). The state is stored before its
// event is raised, so a handler already sees it.
//
// Colour rules: 0..7 accept one colour (or, with `AllButSpecificColor`, every other colour);
// White (-1) fills at the weakest colour's rate only while eight distinct colours arrive (a white
// beam counts as one of them); Black (-2) fills at the strongest colour's rate. Black beams
// never fill anything. The scene component wraps this core: it reads the configuration's
// share mode, the frame number and the scaled delta time, and puts its object on `LayerName()`.
#pragma once

#include "game/board/Colors.h"

#include "engine/core/Event.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Solvane {

// Where a collector stands.
enum class LightCollectorState { Empty = 0, Increasing = 1, Complete = 2, Decreasing = 3 };

// The state's name ("Empty", ...).
std::string_view LightCollectorStateName(LightCollectorState state);

class LightCollectorCore {
public:
    // --- Settings (per piece; these are the defaults) ---
    bool WrongColorPassThrough = false;         // with a rule 0..7, other colours pass through it
    bool AllButSpecificColor = false;           // invert a single-colour rule
    bool HitAtCenter = false;                   // the tracer draws the beam one unit into the piece
    bool Manual = false;                        // fed by its owner, not by the tracer
    float EnergyDecayRatePerSecond = 1;         // energy lost per second while unlit
    float MaxEnergyGrowthRatePerSecond = 10000; // cap on the growth rate
    float IntensityToEnergyRate = 2;            // energy per second per unit of rate
    float GoalEnergy = 2;                       // energy of a full collector

    // --- Live values ---
    LightCollectorState State = LightCollectorState::Empty;  // current state (writable)
    float EnergyGrowthRatePerSecond = 0;  // this frame's summed beam share
    float CumulativeEnergy = 0;           // stored energy, in [0, GoalEnergy] after an update

    // --- Events (parameterless) ---
    engine::Event<> OnIncreasing;        // entered Increasing
    engine::Event<> OnComplete;          // entered Complete
    engine::Event<> OnDecreasing;        // entered Decreasing
    engine::Event<> OnEmpty;             // entered Empty
    engine::Event<> OnColorsHitChanged;  // the number of distinct colours hitting it changed

    // A collector with the given colour rule, Empty, without energy.
    explicit LightCollectorCore(ColorID rule = ColorID::White);

    // The share one beam adds: 1 when the rate mode is "fixed", else the beam's intensity.
    static float BeamShare(float intensity, std::string_view lightCollectorRate);

    // A beam of `beamColor` bringing `share` ended here. True when the collector took part in
    // the trace (the source then resets it before its next trace).
    bool HitByLight(ColorID beamColor, float share);
    // The reset before a trace: takes effect once per frame number, so the shares of several
    // sources in one frame add up.
    void Clear(int64_t frameNumber);
    // Integrates energy over the frame's scaled delta time and announces state changes.
    void Update(float dt);

    // Sets the colour rule and its colour. Throws std::out_of_range (changing nothing) for an
    // id outside -2..7.
    void ApplyColorId(ColorID colorId);
    // The physics layer of the collector's object: "Orb<n>" for a pass-through rule 0..7, else
    // "OrbWhite".
    std::string LayerName() const;

    // The colour rule.
    ColorID ColorId() const { return colorId_; }
    // The rule's colour (GetByID of the rule).
    engine::Color Color() const { return color_; }
    // Per beam colour, this frame's summed share (rules -1 and -2 only).
    const ColorShares& ColorsHit() const { return colorsHit_; }
    // A beam of exactly the rule's colour arrived this frame (rules 0..7).
    bool IsHitBySpecificColor() const { return isHitBySpecificColor_; }
    // The mix of the colours hitting it, or none when no colour is recorded.
    std::optional<engine::Color> GetHittingColorMix() const;
    // CumulativeEnergy / GoalEnergy (a goal of 0 or less reads 1 when complete, else 0).
    float CompleteRatio() const;
    // CumulativeEnergy >= GoalEnergy.
    bool IsComplete() const { return CumulativeEnergy >= GoalEnergy; }

private:
    // Moves to `state` and raises its event.
    void Enter(LightCollectorState state);
    void AnnounceStateChanges();

    ColorID colorId_ = ColorID::White;         // the colour rule
    engine::Color color_{1, 1, 1, 1};          // the rule's colour
    ColorShares colorsHit_;                    // shares per colour this frame
    int prevColorsHitCount_ = 0;               // colorsHit_ size when last announced
    bool isHitBySpecificColor_ = false;        // own colour arrived this frame
    int64_t frameId_ = -1;                     // frame of the last effective Clear
};

} // namespace Solvane
