/*
 * Varies a value at random: 10 at rate 0.2 lands between 8 and 12, while rate 0 draws no random
 * number.
 */
#include "game/board/WorldElement.h"

#include "framework/base/RandomUtils.h"

namespace Solvane {

float WorldElement::Jitter(float val, float rate) {
    if (rate == 0) return val;
    return val * Zantic::Zanlib::SharedRandom::Range(1 - rate, 1 + rate);
}

} // namespace Solvane
