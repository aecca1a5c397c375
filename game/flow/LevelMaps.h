// LevelMaps.h: the game's own level-map table and the levels whose pieces cannot be rotated.
//
// `Maps` is empty: the level maps ship in "level_sets.<platform>" and the saved map. A level is
// without rotation when its name ends in "_move" (any letter case) or is listed in
// `levelsWithoutRotate` (exact names; each base name is listed as it is and with "_fix",
// "_port" and "_fix_port" appended). Main thread.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Solvane {

class LevelMaps {
public:
    // Map name -> level names; empty.
    static const std::map<std::string, std::vector<std::string>>& Maps();
    // Names of levels whose pieces cannot be rotated.
    static const std::set<std::string>& LevelsWithoutRotate();
    // Adds each name to the rotation-free set.
    static void MarkNoRotate(const std::vector<std::string>& names);
    // False for "..._move" (any case) and for listed names; true otherwise.
    static bool IsLevelWithRotate(const std::string& levelName);
};

} // namespace Solvane
