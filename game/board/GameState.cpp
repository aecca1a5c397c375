/*
 * Reads the three settings defaults from the configuration and finds the run's root state by a
 * checked cast, so a root of another type gives null.
 */
#include "game/board/GameState.h"

#include "game/board/Config.h"

namespace Solvane {

State::State() : Zantic::Zanlib::StateBase("State") {}
State::~State() = default;

bool State::SnapRotateDefault() { return GameConf().snap_rotate_default; }
bool State::SnapGridDefault() { return GameConf().snap_grid_default; }
bool State::BloomDefault() { return GameConf().pp_hdr; }

State* CurrentState() { return dynamic_cast<State*>(Zantic::Zanlib::StateBase::GetRootState()); }

} // namespace Solvane
