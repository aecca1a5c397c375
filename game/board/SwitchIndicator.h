// SwitchIndicator.h: the light on a switch or a door that shows how full its collector is.
//
// At creation it finds the collector on its own object and shows `OffColor`; the collector's
// OnComplete shows `OnColor()` and OnEmpty `OffColor`. At start it applies the collector's own
// colour rule (`ApplyColorId`), which also tints every object of `ColorIDMeshes` with the
// rule's colour. Every frame, while the collector is filling or emptying, it shows
// lerp(OffColor, OnColor, CompleteRatio); a full any-colour collector (rule -2) follows the
// colours reaching it while the light is dirty.
//
// `OnColor()`: for a rule -2 collector the mix of the colours hitting it now (remembered in
// `lastHittingColorMix`), else the last mix remembered; for every other rule, the rule's colour.
//
// The board draws nothing: `Paint` (installed by the pieces' looks) tints an object's renderer;
// without it the indicator only keeps `Shown()`. Main thread only.
#pragma once

#include "game/board/Colors.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

#include <functional>
#include <vector>

namespace Solvane {

class LightCollector;

class SwitchIndicator : public engine::Component {
public:
    // After the collectors' update, so a frame's fill is shown in that frame.
    static constexpr int kScriptOrder = 25;

    engine::Ref<engine::SceneObject> LightMR;                  // the light showing the fill
    std::vector<engine::Ref<engine::SceneObject>> ColorIDMeshes;  // tinted with the rule's colour
    engine::Color OffColor{0, 0, 0, 1};                        // shown while empty
    engine::Color lastHittingColorMix{0, 0, 0, 1};             // the last mix of colours seen (rule -2)

    // Tints the renderer of `object` (set by the looks; none headless).
    static inline std::function<void(engine::SceneObject& object, engine::Color color)> Paint;

    // Sets the collector's colour rule and tints ColorIDMeshes with its colour.
    void ApplyColorId(ColorID colorId);
    // Shows `color` on the light.
    void SetColor(engine::Color color);
    // The colour of a full indicator (see above).
    engine::Color OnColor();
    // The colour shown now.
    engine::Color Shown() const { return shown_; }
    // Paints the light and the tinted objects again (after their renderers were added).
    void Repaint();
    // The collector on the same object, or null.
    LightCollector* Collector() const { return lc_; }

protected:
    void Awake() override;      // takes its collector (full: on colour, empty: off) and starts off
    void Start() override;      // its on colour from the collector
    void Update() override;     // blends off to on with the fill; a lit black switch stays on
    void OnDestroy() override;  // lets go of the collector's notices

private:
    void PaintColorMeshes();

    LightCollector* lc_ = nullptr;
    engine::Color shown_{0, 0, 0, 1};
    engine::EventId completeSub_ = 0, emptySub_ = 0;
};

} // namespace Solvane
