// Material.h: how a mesh is drawn. A tint and a blend mode stand for the shaders; named
// properties keep the values the game sets on its materials ("_Color", "_Opacity", ...) so
// they can be read back and turned into tints by the pieces that own them.
#pragma once

#include <map>
#include <string>

#include "engine/math/Color.h"

namespace engine {

class Texture;

enum class BlendMode {
    Opaque,    // replaces what is below
    Alpha,     // src * a + dst * (1 - a)
    Additive,  // src * a + dst: glow
};

struct Material {
    Color color = Color::White();     // tint: multiplied into every vertex colour; alpha is opacity
    BlendMode blend = BlendMode::Alpha;
    const Texture* texture = nullptr;  // sampled with the vertices' uv; none draws flat colours
    int renderQueue = 0;               // draw order across a frame: lower first

    // Named colour property; the fallback when it was never set.
    Color GetColor(const std::string& name, Color fallback = Color::White()) const;
    void SetColor(const std::string& name, Color value) { colors_[name] = value; }
    // Named float property; the fallback when it was never set.
    float GetFloat(const std::string& name, float fallback = 0) const;
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    // True when a colour or float of that name was set.
    bool HasProperty(const std::string& name) const { return colors_.count(name) || floats_.count(name); }

private:
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
};

inline Color Material::GetColor(const std::string& name, Color fallback) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
}

inline float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

} // namespace engine
