// UIBurst.h: a burst of small pictures thrown out from a UI node (the screens' star bursts,
// confetti and rank effects): Play() spawns `count` images at the node's centre, flying out at
// `speed` canvas units a second in random directions within `spread` degrees around up, pulled
// down by `gravity`, turning and fading out over `lifetime`. Each burst's pictures are children
// of the node; they go when they fade or when the node is disabled. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Solvane {

class UIBurst : public engine::Component {
public:
    std::string sprite = "star";         // the pictures' sprite
    int count = 12;                      // pictures per Play
    float size = 22;                     // their size, canvas units
    float speed = 420;                   // starting speed, canvas units per second
    float spread = 360;                  // degrees of directions around up
    float gravity = -700;                // canvas units per second squared (negative: down)
    float lifetime = 0.9f;               // seconds until a picture has faded
    engine::Color color = engine::Color::White();   // first colour
    engine::Color color2 = engine::Color::White();  // pictures alternate between the two
    bool rainbow = false;                // confetti: the beam palette instead of the colours

    // Throws out one burst.
    void Play();
    // Bursts played since creation (tests read it).
    int PlayCount() const { return played_; }
    // Pictures still flying.
    size_t LiveCount() const { return live_.size(); }

protected:
    void Update() override;
    void OnDisable() override;

private:
    struct Piece {
        engine::Ref<engine::SceneObject> object;  // gone when destroyed elsewhere
        float vx = 0, vy = 0, spin = 0, age = 0, x = 0, y = 0, angle = 0;
        engine::Color color;
    };
    std::vector<Piece> live_;
    int played_ = 0;
    uint32_t seed_ = 12345;  // a fixed series: bursts look the same in every run
};

} // namespace Solvane
