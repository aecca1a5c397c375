// PrivacyNoticeGate.h: the start-up's wait for the privacy notice, over whichever UI system
// holds it (BaseUISystem::Instance), and the notice's close as its button does it (the
// keyboard and the stand-in player). Without a UI system or a notice the wait completes at once:
// headless runs have no one to answer it, so consent stays unasked. Main thread.
#pragma once

#include "engine/async/Task.h"

namespace Zantic::Zanlib {

// The notice when one is due (BaseUISystem::DoPrivacyNotice). A failure is logged and reported,
// never passed on: the game starts with consent still unset (the gate stays closed).
engine::Task<void> AwaitPrivacyNotice();
// Whether the notice is on screen now.
bool PrivacyNoticeShown();
// Closes the notice on screen with its action done; false when none is shown.
bool ClosePrivacyNotice();

} // namespace Zantic::Zanlib
