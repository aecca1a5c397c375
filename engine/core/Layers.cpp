/*
 * Keeps one process-wide table of layer names, looks names and indices up in it and builds bit
 * masks. SetName and ResetToDefaults change the table and raise the counter that Version returns.
 * There is no lock, so a change must not overlap calls from other threads.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, Layers::kCount> Defaults() {
    std::array<std::string, Layers::kCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    // The game's layers, as its project settings name them.
    const char* game[] = {"Glass", "Wall", "OrbWhite", "Orb0", "Orb1", "Orb2", "Orb3", "Orb4",
                          "Orb5", "Orb6", "Orb7", "Star", "GlassBody", "Plane"};
    // "Glass" lands at 8 and "Plane" at 21; 14 must match the list's length. Slots 3, 6, 7 and 22
    // to 31 stay empty.
    for (int i = 0; i < 14; ++i) n[8 + i] = game[i];
    return n;
}
std::array<std::string, Layers::kCount>& Names() {
    static auto names = Defaults();
    return names;
}
uint32_t gVersion = 0;
} // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold "", so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < kCount; ++i)
        if (n[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Names()[layer];
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return;
    Names()[layer] = std::move(name);
    ++gVersion;
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto name : names) {
        int i = NameToLayer(name);
        // Default and UI give 1 | 32 = 33. Unknown names return -1, which must not reach the
        // shift.
        if (i >= 0) mask |= 1u << i;
    }
    return mask;
}

void Layers::ResetToDefaults() {
    Names() = Defaults();
    ++gVersion;
}

uint32_t Layers::Version() { return gVersion; }

} // namespace engine
