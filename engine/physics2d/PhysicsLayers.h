// PhysicsLayers.h: named collider layers and masks built from names, over the engine's one
// layer table (engine/core/Layers.h).
// A collider sits on one layer (0..31); a query passes a mask with bit i set for layer i.
// The built-in names keep their usual indices; the light-puzzle layers start at 8.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Number of layers a mask can address.
inline constexpr int kLayerCount = 32;
// Mask that selects every layer.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Index of a named layer, or -1 when no layer has that name (names are case-sensitive).
int NameToLayer(std::string_view name);
// Name of a layer index, or "" for unnamed or out-of-range indices.
std::string LayerToName(int layer);
// Mask of one layer index; 0 for out-of-range indices.
constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? (1u << layer) : 0u; }
// Mask of the named layers; unknown names add nothing.
uint32_t LayerMask(std::initializer_list<std::string_view> names);
// Variadic form: LayerMask("Glass", "Wall").
template <class... Names>
uint32_t LayerMask(std::string_view first, Names... rest) {
    return LayerMask({first, std::string_view(rest)...});
}

} // namespace engine
