#include "game/flow/LevelMaps.h"

#include <algorithm>
#include <cctype>

namespace Solvane {

namespace {

// Base names of the shipped levels whose pieces only move. None of today's levels is one; a
// level that needs it is listed here (the variants are added below).
const std::vector<std::string> kNoRotateBaseNames = {};

std::set<std::string>& Table() {
    static std::set<std::string> names = [] {
        std::set<std::string> out;
        for (const char* suffix : {"", "_fix", "_port", "_fix_port"})
            for (const std::string& base : kNoRotateBaseNames) out.insert(base + suffix);
        return out;
    }();
    return names;
}

} // namespace

const std::map<std::string, std::vector<std::string>>& LevelMaps::Maps() {
    static const std::map<std::string, std::vector<std::string>> maps;
    return maps;
}

const std::set<std::string>& LevelMaps::LevelsWithoutRotate() { return Table(); }

void LevelMaps::MarkNoRotate(const std::vector<std::string>& names) {
    for (const std::string& n : names) Table().insert(n);
}

bool LevelMaps::IsLevelWithRotate(const std::string& levelName) {
    std::string lower = levelName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.size() >= 5 && lower.compare(lower.size() - 5, 5, "_move") == 0) return false;
    return !Table().contains(levelName);
}

} // namespace Solvane
