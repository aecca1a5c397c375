// Config.h: the game's configuration keys, as one typed object.
//
// The remote configuration fills every field from the shipped defaults, the cached and remote
// settings, experiments and overrides; readers take the field at the moment of use
// (`GameConf().max_raycasts`), never a copy kept across frames.
//
// Until the framework's configuration base lands, `Config` derives from `ConfigBaseSeam`, a
// stand-in carrying the few framework keys the light puzzle reads (`level_map`, `vis_sparks`,
// `vis_screen_shake`). Replacing that one base with the framework's `ConfigBase` is the only
// change the switch needs; the defaults below then move into the shipped config resources.
#pragma once

#include <string>

namespace Solvane {

// Stand-in for the framework's configuration base: the framework keys the game reads.
struct ConfigBaseSeam {
    std::string level_map = "flat_cool";  // which level map; "PLAY" keeps stored poses
    bool vis_sparks = true;               // spark effects where beams strike pieces
    bool vis_screen_shake = true;         // screen shakes play
};

struct Config : ConfigBaseSeam {
    std::string aim = "glass";                  // ruler and aiming style: legacy, glass, legacy_glass, gol
    int max_raycasts = 40;                      // depth bound of one beam when a source sets none
    std::string ui3 = "new";                    // screen generation ("new", "new_big", else old)
    float ui_win_buttons_delay = 1.0f;          // seconds before the win screen's buttons show
    float background_intensity = 1.0f;          // touch-plane tint; >= 1 leaves it untinted
    std::string background = "rotate";          // "grid", "rotate" or a picture index
    bool backgroung_pg = true;                  // the sandbox switches the background when it opens
    bool playground = true;                     // the sandbox is offered
    bool edit_level2 = false;                   // edit-level button on every level
    bool intro = true;                          // intro at start-up
    bool aab = false;                           // ad-block guard
    bool disable_ads_for_no_connectivity = false;  // record connectivity-based ad switch-off
    bool snap_rotate_default = true;            // default of rotation snapping
    bool snap_grid_default = false;             // default of grid snapping
    bool pp_hdr = true;                         // default of the bloom post-processing
    bool lens_glow = true;                      // glass (not mirrors) shows a glow quad
    int skip_after_sec = 60;                    // skip button: <0 never, 0 at once, else after seconds
    std::string skip_effect = "glow";           // "glow", "grad" or none
    bool ctrl_move_while_rotate = true;         // a piece also moves under two fingers
    std::string ctrl_precision_touch = "on";    // "off" disables precision touch
    bool ctrl_precision_hint = true;            // HUD hint while precision touch is active
    std::string rate_level_text = "like";       // rate, like, cool, none
    bool rate_level_comment2 = false;           // the rating prompt has a comment field
    std::string haptic_type = "contact_orb";    // words "orb" and "contact" turn haptics on
    std::string sandbox_subtitle = "";          // subtitle of the sandbox tile
    int sandbox_stars_to_unlock = 30;           // stars that unlock the sandbox
    bool sandbox_gamehud_btn = false;           // HUD button that opens the sandbox
    std::string rv_disable_when = "none";       // none, always, ready
    int rv_disable_ads_minutes = 30;            // length of the ad pause (0 rest of run, <0 none)
    int rv_disable_min_views = 3;               // interstitials before the offer
    bool tutorial_skipable3 = true;             // a touch ends the rotate demonstration
    bool grav_lensing = true;                   // black holes distort the background
    std::string light_collector_rate = "intensity";  // "fixed": each beam adds 1
    bool text_hints = true;                     // in-level text hints
    bool hide_ruler_hints_after_success = true; // ruler hints go once the move is known
    bool unlock_aim_only_when_required = false; // rotation only in levels that need it
    bool music_gamehud_btn = false;             // HUD music button
    bool win_screen_close_btn = false;          // win screen close button
    std::string sound_star_win = "orchestra";   // win-screen star sounds
    bool win_do_better = true;                  // encourage a replay below three stars
    bool win_recording = false;                 // record every level while played
    int offer_2x_stars_interval = 0;            // star-doubling offer every N levels (0 off)
    // Read by no code by field; scene references may name them.
    std::string skip_image = "";
    bool big_next = false;
    bool instant_play = false;
    bool sandbox_unlock_with_rv = false;
    bool sandbox_unlock_stars_status = false;
    bool new_buttons = false;
    std::string vignette = "";
    std::string vis_line_material = "";
};

// The run's configuration object (what the bootstrap's `Conf` will hand out).
Config& GameConf();
// Back to the defaults (tests).
void ResetGameConf();

} // namespace Solvane
