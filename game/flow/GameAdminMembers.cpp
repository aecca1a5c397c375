// GameAdminMembers.cpp: the controller's console operations.
#include "game/flow/GameAdminMembers.h"

#include "game/flow/Game.h"

#include "engine/core/Log.h"
#include "framework/admin/AdminCanvas.h"
#include "framework/ads/IAdsFacade.h"
#include "framework/ui/StoreReviewSystem.h"

namespace Solvane {

using namespace Zantic::Zanlib;

namespace {

// Runs `op` on the live controller (the console may outlive a test's controller).
template <typename F> std::function<void()> OnGame(F op) {
    return [op] {
        if (Game* game = Game::instance.Get()) op(*game);
    };
}

void ShowVideo(AdType type) {
    engine::Task<bool> showing = AdsFacade::Current().ShowVideo(type, "admin", true);
    (void)showing;  // fire and forget: the facade reports its own outcome
}

void RequestRating(bool ownDialog) {
    engine::Log::Info(std::string("admin: rating request (") + (ownDialog ? "the game's own dialog" : "the platform's prompt") + ")");
    if (StoreReviewSystem* review = StoreReviewSystem::instance.Get()) {
        engine::Task<bool> asked = review->RequestRatingIfNeeded(ownDialog, true);
        (void)asked;  // fire and forget: store review reports its own road
    }
}

} // namespace

void RegisterGameAdminMembers(Game& game) {
    (void)game;
    AdminCanvas* canvas = AdminCanvas::Get();
    if (!canvas) return;
    canvas->ScanAdminMembers(AdminMemberSource{"Game", [](AdminMemberList& m) {
        m.Method("UnlockAllLevels", OnGame([](Game& g) { g.UnlockAllLevels(); }));
        m.Method("ShowInterstitial", [] { ShowVideo(AdType::VideoInterstitial); });
        m.Method("ShowRewarded", [] { ShowVideo(AdType::VideoRewarded); });
        m.Method("RequestRatingIfNeededOur", [] {
            if (AdminCanvas* c = AdminCanvas::Get()) c->SetMainPanelActive(false);  // the dialog shows over the game
            RequestRating(true);
        });
        m.Method("RequestRatingIfNeededPlatform", [] { RequestRating(false); });
    }});
}

} // namespace Solvane
