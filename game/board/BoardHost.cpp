#include "game/board/BoardHost.h"

#include "game/board/DragableWithRuler.h"
#include "game/board/GameView.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <set>

namespace Solvane {

namespace {

// A board without a controller.
class StandInHost final : public IBoardHost {
public:
    void UserInteraction() override {}
    std::string LevelNameNoCollapse() const override { return {}; }
    bool LevelDisablesSnap() const override { return false; }
    bool IsLevelWithRotate(const std::string&) const override { return true; }
    bool PlaygroundMode() const override { return false; }
    bool IsGameOverScene() const override { return false; }
    void SetInteractive(bool interactive) override { GameView::IsInteractive = interactive; }
    std::vector<engine::SceneObject*> GetAllGameElements(bool staticElements) const override {
        std::vector<engine::SceneObject*> out;
        // Should an object carry several DragableWithRuler components, the set lets it through
        // once, while the vector keeps the order found.
        std::set<engine::SceneObject*> seen;
        for (DragableWithRuler* d : engine::FindObjectsOfType<DragableWithRuler>(false)) {
            if (!d->Enabled() || !d->Owner().ActiveSelf() || d->IsDestroying()) continue;
            if (!staticElements && !d->IsInteractiveNow()) continue;
            if (seen.insert(&d->Owner()).second) out.push_back(&d->Owner());
        }
        return out;
    }
    bool LevelWon() const override { return false; }
    void BombExploded(engine::SceneObject&) override {}
    void BalloonPopped(engine::SceneObject&) override {}
};

IBoardHost* gHost = nullptr;

} // namespace

void BoardHost::Install(IBoardHost* host) { gHost = host; }

// Chosen anew on each call, so a reference kept across an Install still points at the earlier
// host.
IBoardHost& BoardHost::Current() {
    static StandInHost standIn;
    return gHost ? *gHost : standIn;
}

bool BoardHost::IsInstalled() { return gHost != nullptr; }

} // namespace Solvane
