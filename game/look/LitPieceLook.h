// LitPieceLook.h: how the small lit pieces look (light bulbs, candles, rockets, fireworks and the
// receiver of a powered light source): a body of the piece's own shape and a glow that follows
// its collector, dark when empty and in the collector's colour (white for the any-colour rule)
// when full; a candle's flame and a bulb's halo show only while it is full. Added by DressBoard.
// Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace Solvane {

class CollectorPiece;
class LightCollector;
class MeshRenderer;

class LitPieceLook : public engine::Component {
public:
    // The glow's colour for a collector at its current fill.
    static engine::Color GlowColor(const LightCollector& lc);
    // The renderer of the glow, and of what shows only while full (null for pieces without one).
    MeshRenderer* Glow() const { return glow_; }
    MeshRenderer* OnlyWhenFull() const { return full_; }

protected:
    void Awake() override;
    void Update() override;

private:
    LightCollector* lc_ = nullptr;
    MeshRenderer* glow_ = nullptr;
    MeshRenderer* full_ = nullptr;
};

} // namespace Solvane
