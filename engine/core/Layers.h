// Layers.h: the 32 named object layers and masks built from their names.
// Objects carry a layer index; 2-D queries filter by masks (bit i set = layer i).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;

    // Index of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Name of a layer index, or "" for unnamed or out-of-range indices.
    static std::string LayerToName(int layer);
    // Names (or renames) a layer; out-of-range indices are ignored. "" clears the name.
    static void SetName(int layer, std::string name);
    // Mask of the named layers; unknown names add nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    // Counts the changes of names, so a caller may keep masks until the next change.
    static uint32_t Version();
    // Restores the shipped names: the built-in ones (Default 0, TransparentFX 1, Ignore Raycast 2,
    // Water 4, UI 5) and the game's (Glass 8, Wall 9, OrbWhite 10, Orb0..Orb7 11..18, Star 19,
    // GlassBody 20, Plane 21).
    static void ResetToDefaults();
};

} // namespace engine
