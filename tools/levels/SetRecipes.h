// SetRecipes.h: what the levels of each shipped set hold, rising with the level's place in its
// set. Each set teaches one idea; the recipe of level `index` (0 = the set's first) says which
// pieces stand on each beam's way, so later levels take more steps, more beams and obstacles.
#pragma once

#include "tools/levels/LevelGenerator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace levels {

// The set kinds the generator knows: "mirrors", "glass", "portals", "colours", "holes", "mixed".
const std::vector<std::string>& SetKinds();

// The recipe of level `index` of a set of `kind`, varied by `seed`. Throws
// std::invalid_argument for an unknown kind.
Recipe RecipeFor(const std::string& kind, int index, uint32_t seed);

} // namespace levels
