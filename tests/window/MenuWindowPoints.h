// MenuWindowPoints.h: where the menus' buttons sit in the 540 x 960 game window, in window
// pixels (y down) as xdotool clicks them. The menus' headless tests check each point against
// the layout files, so a layout change that moves a button fails there first.
#pragma once

namespace windowtest {

struct WindowPoint {
    int x, y;
};

inline constexpr WindowPoint kMenuButton{60, 55};        // GameHudCanvas/MenuBtn
inline constexpr WindowPoint kFirstSetTile{270, 200};    // the list's first tile
inline constexpr WindowPoint kSettingsButton{82, 70};    // NewLevelSetsCanvas/SettingsButton
inline constexpr WindowPoint kListClose{490, 70};        // NewLevelSetsCanvas/CloseButton
inline constexpr WindowPoint kFirstLevelTile{86, 254};   // the grid's first tile
inline constexpr WindowPoint kBloomRow{270, 510};        // NewSettingsCanvas/Panel/Bloom
inline constexpr WindowPoint kSettingsDone{270, 710};    // NewSettingsCanvas/Panel/CloseButton

} // namespace windowtest
