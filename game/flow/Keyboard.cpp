/*
 * Collects the keys pressed before a frame in one shared list, lower-cased on entry and on lookup,
 * until EndFrame empties it.
 */
#include "game/flow/Keyboard.h"

#include <algorithm>
#include <cctype>

namespace Solvane {

namespace {
std::vector<char>& Pressed() {
    static std::vector<char> keys;
    return keys;
}
// The cast matters because std::tolower is undefined for negative values, which a plain char can
// hold.
char Normal(char key) { return static_cast<char>(std::tolower(static_cast<unsigned char>(key))); }
} // namespace

void Keyboard::Press(char key) { Pressed().push_back(Normal(key)); }

bool Keyboard::GetKeyDown(char key) {
    const auto& keys = Pressed();
    return std::find(keys.begin(), keys.end(), Normal(key)) != keys.end();
}

const std::vector<char>& Keyboard::PressedThisFrame() { return Pressed(); }

void Keyboard::EndFrame() { Pressed().clear(); }

} // namespace Solvane
