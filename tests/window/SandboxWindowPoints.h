// SandboxWindowPoints.h: where the sandbox's controls sit in the 540 x 960 game window, in window
// pixels (y down) as xdotool clicks them. The sandbox's screen tests check each point against the
// layouts, so a layout change that moves one fails there first.
#pragma once

namespace windowtest {

struct SandboxPoint {
    int x, y;
};

inline constexpr SandboxPoint kSandboxTile{270, 850};     // NewLevelSetsCanvas/Sandbox
inline constexpr SandboxPoint kAddPieceButton{55, 830};   // GameHudCanvas/BottomArea/PGAddItemBtn
inline constexpr SandboxPoint kColorButton{235, 830};     // GameHudCanvas/BottomArea/PGColorBtn
inline constexpr SandboxPoint kOrbTile{171, 177};          // the chooser's "Orb" tile
inline constexpr SandboxPoint kBoardCentre{270, 480};    // the level plane's origin
inline constexpr SandboxPoint kRingRight{420, 480};       // the colour ring, straight right of its centre: slice 2
inline constexpr SandboxPoint kRingDown{270, 630};        // straight down: slice 4

} // namespace windowtest
