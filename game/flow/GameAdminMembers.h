// GameAdminMembers.h: the game controller's operations in the admin console, as buttons
// "Execute Game.<name>()" in the order the controller declares them:
//   UnlockAllLevels                  every level of every set
//   ShowInterstitial, ShowRewarded   a video through the ad facade for "admin", the policy's
//                                    safeguards bypassed (no ad source: nothing shows, logged)
//   RequestRatingIfNeededOur         closes the console, then the game's own rating dialog
//   RequestRatingIfNeededPlatform    the platform's rating prompt
// The rating requests need the store-review system; until it exists they log the request.
#pragma once

namespace Solvane {

class Game;

// Registers the controller with the console (at its start step); nothing without a console.
void RegisterGameAdminMembers(Game& game);

} // namespace Solvane
