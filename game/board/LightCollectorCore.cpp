// LightCollectorCore.cpp: beam shares, energy integration and the collector's state machine.
#include "game/board/LightCollectorCore.h"

#include <algorithm>

namespace Solvane {

std::string_view LightCollectorStateName(LightCollectorState state) {
    switch (state) {
        case LightCollectorState::Empty: return "Empty";
        case LightCollectorState::Increasing: return "Increasing";
        case LightCollectorState::Complete: return "Complete";
        case LightCollectorState::Decreasing: return "Decreasing";
    }
    return "";
}

LightCollectorCore::LightCollectorCore(ColorID rule) { ApplyColorId(rule); }

// ---------------------------------------------------------------------------------------------
// Colour rule
// ---------------------------------------------------------------------------------------------

void LightCollectorCore::ApplyColorId(ColorID colorId) {
    const engine::Color c = Colors::GetByID(colorId);  // throws before anything changes
    colorId_ = colorId;
    color_ = c;
}

std::string LightCollectorCore::LayerName() const {
    const int id = static_cast<int>(colorId_);
    // A source that passes through wrong orbs casts only against its own colour's "Orb<n>" layer,
    // so other beams miss this piece; "OrbWhite" is in every source's mask.
    if (id >= 0 && WrongColorPassThrough) return "Orb" + std::to_string(id);
    return "OrbWhite";
}

std::optional<engine::Color> LightCollectorCore::GetHittingColorMix() const {
    if (colorsHit_.empty()) return std::nullopt;
    return Colors::Mix(colorsHit_);
}

float LightCollectorCore::CompleteRatio() const {
    // Written as a negation so that a NaN goal also avoids the division.
    if (!(GoalEnergy > 0)) return IsComplete() ? 1.0f : 0.0f;
    return CumulativeEnergy / GoalEnergy;
}

// ---------------------------------------------------------------------------------------------
// Beams
// ---------------------------------------------------------------------------------------------

float LightCollectorCore::BeamShare(float intensity, std::string_view lightCollectorRate) {
    return lightCollectorRate == "fixed" ? 1.0f : intensity;
}

bool LightCollectorCore::HitByLight(ColorID beamColor, float share) {
    // Refused before anything is recorded, so a black beam neither counts as a colour hit nor
    // makes the source list this collector.
    if (beamColor == ColorID::Black) return false;

    if (static_cast<int>(colorId_) >= 0) {
        if (beamColor == colorId_) {
            // Under the inverted rule the own colour adds no energy, yet it sets the flag and
            // still counts as taking part.
            isHitBySpecificColor_ = true;
            if (!AllButSpecificColor) EnergyGrowthRatePerSecond += share;
            return true;
        }
        if (!AllButSpecificColor) return false;
        EnergyGrowthRatePerSecond += share;
        return true;
    }

    colorsHit_[beamColor] += share;
    if (colorId_ == ColorID::White) {
        // Every palette colour at once; a white beam's entry counts as one of the eight.
        if (static_cast<int>(colorsHit_.size()) == Colors::kPalletSize) {
            // Assigned, not added, from the per-colour sums, so each further beam corrects it:
            // seven colours at 1 and one at 0.25 give 0.25. Until the eighth colour arrives the
            // rate keeps the 0 set by Clear.
            float weakest = colorsHit_.begin()->second;
            for (const auto& [id, s] : colorsHit_) weakest = std::min(weakest, s);
            EnergyGrowthRatePerSecond = weakest;
        }
        return true;
    }
    // Beams of one colour add up but different colours compete: 0.4 and 0.3 of one colour against
    // 0.5 of another give 0.7.
    float strongest = colorsHit_.begin()->second;
    for (const auto& [id, s] : colorsHit_) strongest = std::max(strongest, s);
    EnergyGrowthRatePerSecond = strongest;
    return true;
}

void LightCollectorCore::Clear(int64_t frameNumber) {
    // A repeated call must not wipe shares already delivered this frame. In frames without any
    // Clear the old rate stays, so a steady beam keeps filling without being traced again.
    if (frameId_ == frameNumber) return;
    frameId_ = frameNumber;
    EnergyGrowthRatePerSecond = 0;
    isHitBySpecificColor_ = false;
    colorsHit_.clear();
}

// ---------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------

void LightCollectorCore::Update(float dt) {
    // With the defaults a share of 1 adds 2 energy per second and fills the goal of 2 in one
    // second; unlit, it drains in two. The cap applies before the conversion to energy. A lit
    // Complete collector holds its level.
    if (EnergyGrowthRatePerSecond > 0) {
        if (State != LightCollectorState::Complete)
            CumulativeEnergy += std::min(MaxEnergyGrowthRatePerSecond, EnergyGrowthRatePerSecond) * IntensityToEnergyRate * dt;
    } else if (State != LightCollectorState::Empty) {
        CumulativeEnergy -= EnergyDecayRatePerSecond * dt;
    }
    // Clamping lands exactly on 0 or the goal, which the comparisons in AnnounceStateChanges rely
    // on to detect empty and full.
    CumulativeEnergy = std::max(0.0f, std::min(CumulativeEnergy, GoalEnergy));
    AnnounceStateChanges();
}

void LightCollectorCore::Enter(LightCollectorState state) {
    State = state;
    switch (state) {
        case LightCollectorState::Empty: OnEmpty(); break;
        case LightCollectorState::Increasing: OnIncreasing(); break;
        case LightCollectorState::Complete: OnComplete(); break;
        case LightCollectorState::Decreasing: OnDecreasing(); break;
    }
}

void LightCollectorCore::AnnounceStateChanges() {
    const int count = static_cast<int>(colorsHit_.size());
    // Compares counts only, so one colour replacing another between updates raises nothing.
    if (count != prevColorsHitCount_) {
        OnColorsHitChanged();
        prevColorsHitCount_ = count;
    }

    using S = LightCollectorState;
    // Tested before empty, so a goal of 0 reads as Complete even without energy.
    if (CumulativeEnergy >= GoalEnergy) {
        if (State == S::Complete) return;
        // Skipping Increasing still announces it first, with the old state in place.
        if (State != S::Increasing) OnIncreasing();
        Enter(S::Complete);
    } else if (CumulativeEnergy <= 0) {
        if (State == S::Empty) return;
        // A small remainder can drain within the frame that turns dark: 0.01 left with a loss of
        // 0.016 goes from Increasing straight to Empty.
        if (State != S::Decreasing) OnDecreasing();
        Enter(S::Empty);
    } else if (EnergyGrowthRatePerSecond > 0) {
        // Also leaves Complete when the goal is raised under a lit collector; filling then resumes
        // with the next update.
        if (State != S::Increasing) Enter(S::Increasing);
    } else if (State != S::Decreasing) {
        Enter(S::Decreasing);
    }
}

} // namespace Solvane
