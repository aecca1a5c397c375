/*
 * Routes the offer's two buttons to the handlers that close it with true or false; a button that
 * is not assigned is skipped.
 */
#include "game/screens/RVNoAdsCanvas.h"

#include "engine/ui/Selectable.h"

namespace Solvane {

void RVNoAdsCanvas::Awake() {
    engine::Ref<RVNoAdsCanvas> self(this);
    if (auto* b = WatchButton.Get()) b->onClick.Subscribe([self] {
        if (self) self->DoWatch();
    });
    if (auto* b = NoThanksButton.Get()) b->onClick.Subscribe([self] {
        if (self) self->NoThanks();
    });
}

} // namespace Solvane
