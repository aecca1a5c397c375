/*
 * Opens the sandbox once for a scripted run and adds the listed pieces in order. Tick waits until
 * the game's level is ready, then starts a coroutine that enters the sandbox, awaits one piece
 * after another and finally sets the shared flag that Done reads.
 */
#include "game/sandbox/SandboxEntry.h"

#include "game/flow/Game.h"
#include "game/sandbox/Playground.h"

#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Solvane {

namespace {

// Both parameters are taken by value, so the coroutine keeps its own codes and a share of the flag
// even if the SandboxEntry is gone before it ends.
engine::Task<void> EnterAndAdd(std::vector<std::string> codes, std::shared_ptr<bool> done) {
    Playground& sandbox = Playground::Ensure();
    engine::Ref<Playground> self(&sandbox);
    co_await sandbox.EnterPlaygroundMode(false);
    engine::Log::Info("sandbox: entered at frame " + std::to_string(engine::Time::FrameCount()));
    for (const std::string& code : codes) {
        // Checked before each piece because the playground may have been destroyed during the
        // previous await. The loop then stops early, and done is still set.
        if (!self) break;
        engine::SceneObject* piece = co_await self->AddByCode(code);
        if (piece) engine::Log::Info("sandbox: added " + piece->Name());
    }
    *done = true;
}

} // namespace

SandboxEntry::SandboxEntry(std::vector<std::string> itemCodes, uint32_t seed) : codes_(std::move(itemCodes)), seed_(seed) {}

void SandboxEntry::Tick() {
    if (entered_) return;
    Game* g = Game::instance.Get();
    if (!g || !g->LevelIsReady()) return;
    entered_ = true;
    enteredFrame_ = engine::Time::FrameCount();
    // The seeded generator must be in place before the coroutine starts, since that is what adds
    // the pieces.
    Playground::Ensure().draw = SeededDraw(seed_);
    engine::Task<void> run = EnterAndAdd(codes_, done_);
    (void)run;  // runs over the next frames; Done() says when it ended
}

int SandboxPieceCount() {
    Playground* p = Playground::instance.Get();
    return p ? static_cast<int>(p->Pieces().size()) : 0;
}

} // namespace Solvane
