// GlFunctions.cpp: the entry points, filled by Load.
#include "engine/render/GlFunctions.h"

#include <SDL.h>

namespace engine::gl {

#define ENGINE_GL_DEFINE(type, name) type name = nullptr;
ENGINE_GL_FUNCTIONS(ENGINE_GL_DEFINE)
#undef ENGINE_GL_DEFINE

std::string Load() {
    // The addresses serve every context of the loaded driver; SDL unloads the driver with the
    // video subsystem, so each new context loads them again.
#define ENGINE_GL_LOAD(type, name)                                                  \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));               \
    if (!name) return "gl" #name;
    ENGINE_GL_FUNCTIONS(ENGINE_GL_LOAD)
#undef ENGINE_GL_LOAD
    return {};
}

} // namespace engine::gl
