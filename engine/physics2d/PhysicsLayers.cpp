#include "engine/physics2d/PhysicsLayers.h"

#include "engine/core/Layers.h"

namespace engine {

// One layer table for the whole engine: the scene objects' (engine/core) is the source.

int NameToLayer(std::string_view name) { return Layers::NameToLayer(name); }

std::string LayerToName(int layer) { return Layers::LayerToName(layer); }

uint32_t LayerMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto name : names) mask |= LayerBit(NameToLayer(name));
    return mask;
}

} // namespace engine
