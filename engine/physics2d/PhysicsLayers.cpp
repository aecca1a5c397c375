#include "engine/physics2d/PhysicsLayers.h"

#include <array>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Table
// ---------------------------------------------------------------------------------------------

namespace {

constexpr std::array<std::string_view, kLayerCount> MakeNames() {
    std::array<std::string_view, kLayerCount> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "Glass";
    n[9] = "Wall";
    n[10] = "OrbWhite";
    n[11] = "Orb0";
    n[12] = "Orb1";
    n[13] = "Orb2";
    n[14] = "Orb3";
    n[15] = "Orb4";
    n[16] = "Orb5";
    n[17] = "Orb6";
    n[18] = "Orb7";
    n[19] = "Star";
    n[20] = "GlassBody";
    n[21] = "Plane";
    return n;
}

constexpr auto kNames = MakeNames();

} // namespace

// ---------------------------------------------------------------------------------------------
// Look-ups
// ---------------------------------------------------------------------------------------------

int NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (kNames[i] == name) return i;
    return -1;
}

std::string_view LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return kNames[layer];
}

uint32_t LayerMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto name : names) mask |= LayerBit(NameToLayer(name));
    return mask;
}

} // namespace engine
