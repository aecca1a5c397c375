/*
 * Keeps one static Config, built on first use; a reset overwrites it in place, so references stay
 * valid.
 */
#include "game/world/Config.h"

namespace Solvane {

namespace {
Config& Storage() {
    static Config conf;
    return conf;
}
} // namespace

Config& GameConf() { return Storage(); }

void ResetGameConf() { Storage() = Config{}; }

} // namespace Solvane
