// GlShaders.h: the GL backend's programs: one per material shader for drawing, and the
// post-processing passes (bloom's bright pass, its down and up chain, the tone-mapped output).
//
// Drawing programs share one vertex stage (pixels of the target to clip space) and a small
// set of uniforms: the target size, the texture and whether one is bound, and three vec4
// parameter slots a shader reads its material properties from (GlBackend fills them).
#pragma once

#include "engine/render/GlFunctions.h"
#include "engine/render/Material.h"

#include <array>
#include <string>

namespace engine::gl {

// A linked program and the locations of the uniforms the backend sets.
struct Program {
    GLuint id = 0;
    GLint target = -1, tex = -1, hasTex = -1;  // draw programs
    GLint p0 = -1, p1 = -1, p2 = -1;           // parameter slots
    GLint src = -1, texel = -1, threshold = -1, strength = -1, bloom = -1, bloomOn = -1;  // post passes
};

// Every program of a backend.
struct Programs {
    static constexpr size_t kDrawCount = 5;  // one per MaterialShader
    std::array<Program, kDrawCount> draw{};
    Program bright, down, up, composite;

    // The draw program of a material shader.
    const Program& For(MaterialShader s) const { return draw[static_cast<size_t>(s)]; }
};

// Compiles and links every program with the current context; "" or the first error.
std::string BuildPrograms(Programs& out);
// Deletes them (the context must be current).
void DeletePrograms(Programs& programs);

} // namespace engine::gl
