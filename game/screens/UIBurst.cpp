/*
 * Simulates short-lived pictures by hand, without a physics system. Play() creates the objects and
 * gives each a random velocity and spin; Update() moves, turns and fades them from the state kept
 * in live_, and removes a piece when its time is up or its object is gone. Bursts may overlap,
 * since they share that list and one random series.
 */
#include "game/screens/UIBurst.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <numbers>

namespace Solvane {

namespace {
// The beam colours, for confetti.
const engine::Color kPalette[] = {{1, 0.25f, 0.3f, 1}, {1, 0.6f, 0.1f, 1}, {1, 0.95f, 0.2f, 1}, {0.3f, 1, 0.4f, 1},
                                  {0.2f, 0.8f, 1, 1},  {0.4f, 0.4f, 1, 1},  {0.9f, 0.4f, 1, 1},  {1, 1, 1, 1}};

float Next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits over 2^24 give a value from 0 up to but not including 1, which a float holds
    // exactly.
    return float(seed >> 8) / float(1u << 24);
}
} // namespace

void UIBurst::Play() {
    ++played_;
    for (int i = 0; i < count; ++i) {
        Piece p;
        engine::SceneObject& piece = engine::SceneObject::Create("Burst", &Owner());
        p.object = engine::Ref<engine::SceneObject>(&piece);
        engine::ui::RectTransform& rect = engine::ui::EnsureRect(piece);
        rect.sizeDelta = {size, size};
        auto& image = piece.AddComponent<engine::ui::Image>();
        image.sprite = sprite;
        image.raycastTarget = false;
        p.color = rainbow ? kPalette[i % 8] : (i % 2 == 0 ? color : color2);
        image.color = p.color;
        // Half of pi is straight up. A spread of 60 gives angles from 60 to 120 degrees, and 360
        // gives the full circle.
        const float a = float(std::numbers::pi) * (0.5f + (Next(seed_) - 0.5f) * spread / 180.0f);
        const float v = speed * (0.45f + 0.55f * Next(seed_));
        p.vx = std::cos(a) * v;
        p.vy = std::sin(a) * v;
        p.spin = (Next(seed_) - 0.5f) * 720;
        live_.push_back(p);
    }
}

void UIBurst::Update() {
    const float dt = engine::Time::UnscaledDeltaTime();
    for (size_t i = 0; i < live_.size();) {
        Piece& p = live_[i];
        p.age += dt;
        if (p.age >= lifetime || !p.object) {
            if (p.object) engine::Destroy(p.object.Get());
            live_.erase(live_.begin() + long(i));
            // The erase moved the next piece into slot i, so i must not advance, and p must not be
            // used again.
            continue;
        }
        p.vy += gravity * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.angle += p.spin * dt;
        if (auto* rect = engine::ui::RectOf(*p.object)) rect->anchoredPosition = {p.x, p.y};
        p.object->GetTransform().SetLocalRotation(engine::Quat::Euler(0, 0, p.angle));
        if (auto* image = p.object->GetComponent<engine::ui::Image>()) {
            image->color = p.color;
            // Scales the stored alpha, not the image's current one, so the fade stays linear: half
            // the lifetime leaves half the alpha.
            image->color.a = p.color.a * (1 - p.age / lifetime);
        }
        ++i;
    }
}

void UIBurst::OnDisable() {
    for (Piece& p : live_)
        if (p.object) engine::Destroy(p.object.Get());
    live_.clear();
}

} // namespace Solvane
