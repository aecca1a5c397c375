// GameState.h: the game's root state: settings and progress flags kept in the prefs store.
//
// Each property is stored under "game." + its property name and reaches disk when the prefs
// store saves. The three settings with configuration defaults (`SnapRotate`, `SnapGrid`,
// `BloomActive`) read the configuration at their first read, so they see the configuration
// loaded by then; once the player sets one, the stored value wins. Construct once per run,
// after the prefs store is open: a second root state is refused by the state tree.
#pragma once

#include "framework/state/InfraState.h"
#include "framework/state/StateBase.h"
#include "framework/state/StateProperty.h"

namespace Solvane {

class State : public Zantic::Zanlib::StateBase {
public:
    using Bool = Zantic::Zanlib::BoolStateProperty;
    using Int = Zantic::Zanlib::IntStateProperty;
    using Float = Zantic::Zanlib::FloatStateProperty;

    State();
    ~State() override;

    Bool MoveDone{this, "move_done", [] { return false; }};              // a piece was moved once
    Bool RotateDone{this, "rotate_done", [] { return false; }};          // a piece was rotated once
    Int MoveTutLevel{this, "move_tut_lvl", [] { return -1; }};           // level of the move tutorial
    Int RotateTutLevel{this, "rotate_tut_lvl", [] { return -1; }};       // level of the rotate tutorial
    Int NumOfSharesMade{this, "num_shares_made", [] { return 0; }};      // shared boards created
    Bool EditLevelNoticeGiven{this, "edit_level_notice", [] { return false; }};  // edit notice shown
    Bool ShareNoticeGiven{this, "share_notice", [] { return false; }};   // share notice shown
    Bool SnapRotate{this, "snap_rotate", &SnapRotateDefault};            // rotation snapping on
    Bool SnapGrid{this, "snap_grid", &SnapGridDefault};                  // grid snapping on
    Bool BloomActive{this, "bloom_active", &BloomDefault};               // bloom on
    Bool SandboxUnlocked{this, "sandbox_unlocked", [] { return false; }};  // sandbox unlocked
    Bool RecordMovements{this, "record_movements", [] { return false; }};  // recording panel shown
    Bool ShowFingers{this, "show_fingers", [] { return false; }};        // touch markers drawn
    Float WinDelay{this, "win_delay", [] { return 1.0f; }};              // seconds before the win screen
    Zantic::Zanlib::InfraState Infra{this};                              // the framework's own state

private:
    static bool SnapRotateDefault();
    static bool SnapGridDefault();
    static bool BloomDefault();
};

// The run's root state when it is the game's, else null (tools and tests without one).
State* CurrentState();

} // namespace Solvane
