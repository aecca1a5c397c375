// Material.h: how a mesh is drawn: a shader, a tint, a blend mode, a texture, and the named
// properties the game sets on its materials ("_BaseColor", "_EmissionColor", "_InAir", ...).
//
// The GL renderer's shaders read the properties of their kind (below); colours may exceed 1
// (high dynamic range: the overflow blooms and is tone-mapped on output). The software
// renderer has no shaders: it draws every kind as `Unlit`, so pieces also keep `color` a
// displayable stand-in for what their shader shows.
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

// What the fragment shader does with a triangle.
enum class MaterialShader {
    Unlit,  // vertex colour x tint x texture
    Beam,   // a beam's core or glow across uv.x: "_EmissionColor", "_InAir", "_BeamPart" (0 core, 1 glow)
    Glass,  // glass body: "_BaseColor" (HDR), "_TopColorStrength"; alpha from the tint; uv.y runs up the piece
    Glow,   // a soft round sprite over uv (0..1): glow quads, lights, particles
    Lens,   // gravitational lens over uv (0..1) sampling the texture: "_LensStrength" (Einstein radius, 0..1)
};

struct Material {
    MaterialShader shader = MaterialShader::Unlit;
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
