// Config.h: the game's configuration keys, as one typed object.
//
// Config is the framework's ConfigBase plus the game's keys, declared once in
// SOLVANE_CONFIG_FIELDS (kind, name, relevance conditions). Fields have no initial values: every
// value comes from the settings, so the shipped "config.<platform>" resources carry one for each
// key (a game test checks that no key is missing and none is unknown). Text keys may be none,
// hence std::optional<std::string>; read them with `.value_or("")`.
//
// Readers take the field at the moment of use (`GameConf().max_raycasts`), never a copy kept
// across frames: the remote phase refills the same object in place.
#pragma once

#include "framework/state/ConfigBase.h"

#include <string>

namespace Solvane {

// "key differs from value": relevant while the key's chosen value is not `value`.
inline Zantic::Zanlib::RelevantIfAttribute RelNe(std::string key, Zantic::Zanlib::ConfigValue value) {
    return {std::move(key), true, std::move(value), std::nullopt};
}

// The game's keys, in declaration order (after the framework's).
#define SOLVANE_CONFIG_FIELDS(X) \
    X(Text, aim)                             /* ruler and aiming style: legacy, glass, legacy_glass, gol */ \
    X(Int, max_raycasts)                     /* depth bound of one beam when a source sets none */ \
    X(Text, ui3)                             /* screen generation ("new", "new_big", else old) */ \
    X(Float, ui_win_buttons_delay)           /* seconds before the win screen's buttons show */ \
    X(Float, background_intensity)           /* touch-plane tint; >= 1 leaves it untinted */ \
    X(Text, background)                      /* "grid", "rotate" or a picture index */ \
    X(Bool, backgroung_pg)                   /* the sandbox switches the background when it opens */ \
    X(Bool, playground)                      /* the sandbox is offered */ \
    X(Bool, edit_level2, RelOn("playground"))  /* edit-level button on every level */ \
    X(Bool, intro)                           /* intro at start-up */ \
    X(Bool, aab)                             /* ad-block guard */ \
    X(Bool, disable_ads_for_no_connectivity) /* record connectivity-based ad switch-off */ \
    X(Bool, snap_rotate_default)             /* default of rotation snapping */ \
    X(Bool, snap_grid_default)               /* default of grid snapping */ \
    X(Bool, pp_hdr)                          /* default of the bloom post-processing */ \
    X(Bool, lens_glow)                       /* glass (not mirrors) shows a glow quad */ \
    X(Int, skip_after_sec)                   /* skip button: <0 never, 0 at once, else after seconds */ \
    X(Text, skip_effect, RelNe("skip_after_sec", ConfigValue(int32_t(-1)))) /* "glow", "grad" or none */ \
    X(Bool, ctrl_move_while_rotate)          /* a piece also moves under two fingers */ \
    X(Text, ctrl_precision_touch)            /* "off" disables precision touch */ \
    X(Bool, ctrl_precision_hint)             /* HUD hint while precision touch is active */ \
    X(Text, rate_level_text)                 /* rate, like, cool, none */ \
    X(Bool, rate_level_comment2, RelNe("rate_level_text", ConfigValue(std::string("none")))) /* comment field */ \
    X(Text, haptic_type)                     /* words "orb" and "contact" turn haptics on */ \
    X(Text, sandbox_subtitle, RelOn("playground"))          /* subtitle of the sandbox tile */ \
    X(Int, sandbox_stars_to_unlock, RelOn("playground"))    /* stars that unlock the sandbox */ \
    X(Bool, sandbox_gamehud_btn, RelOn("playground"))       /* HUD button that opens the sandbox */ \
    X(Text, rv_disable_when, RelOn("ads_show_interstitial")) /* none, always, ready */ \
    X(Int, rv_disable_ads_minutes, RelNe("rv_disable_when", ConfigValue(std::string("none")))) /* ad pause (0 rest of run, <0 none) */ \
    X(Int, rv_disable_min_views, RelNe("rv_disable_when", ConfigValue(std::string("none"))))   /* interstitials before the offer */ \
    X(Bool, tutorial_skipable3)              /* a touch ends the rotate demonstration */ \
    X(Bool, grav_lensing)                    /* black holes distort the background */ \
    X(Text, light_collector_rate)            /* "fixed": each beam adds 1 */ \
    X(Bool, text_hints, RelContains("level_map", "flat_cool"))  /* in-level text hints */ \
    X(Bool, hide_ruler_hints_after_success, RelNe("aim", ConfigValue(std::string("legacy")))) /* ruler hints go once the move is known */ \
    X(Bool, unlock_aim_only_when_required)   /* rotation only in levels that need it */ \
    X(Bool, music_gamehud_btn)               /* HUD music button */ \
    X(Bool, win_screen_close_btn)            /* win screen close button */ \
    X(Text, sound_star_win)                  /* win-screen star sounds */ \
    X(Bool, win_do_better)                   /* encourage a replay below three stars */ \
    X(Bool, win_recording)                   /* record every level while played */ \
    X(Int, offer_2x_stars_interval, RelOn("rank_system"))   /* star-doubling offer every N levels (0 off) */ \
    X(Text, skip_image, RelNe("skip_after_sec", ConfigValue(int32_t(-1)))) /* read by scene references */ \
    X(Bool, big_next)                        /* read by scene references */ \
    X(Bool, instant_play)                    /* read by scene references */ \
    X(Bool, sandbox_unlock_with_rv, RelOn("playground"))      /* read by scene references */ \
    X(Bool, sandbox_unlock_stars_status, RelOn("playground")) /* read by scene references */ \
    X(Bool, new_buttons)                     /* read by scene references */ \
    X(Text, vignette)                        /* read by scene references */ \
    X(Text, vis_line_material)               /* beam material chosen by key */

// The game's configuration class; the loader is RemoteConfig<Config>.
struct Config : Zantic::Zanlib::ConfigBase {
    ZAN_CONFIG_CLASS(Config, Zantic::Zanlib::ConfigBase, SOLVANE_CONFIG_FIELDS)
};

// The run's configuration object: the loader's once one exists, else a stand-alone object
// filled from the shipped settings (tools and tests without a bootstrap).
Config& GameConf();
// Refills the stand-alone object from the shipped settings (tests).
void ResetGameConf();

} // namespace Solvane
