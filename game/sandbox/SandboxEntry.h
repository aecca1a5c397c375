// SandboxEntry.h: the sandbox entered by a scripted run (the headless command's --sandbox).
//
// Once the game's first level is ready the sandbox opens as from the menu (the level closes, the
// stored board comes back), then the listed catalogue pieces are added one by one at their free
// places. Places are drawn from a generator of the entry's own seed, so two runs with the same
// stored board place alike. Each step is logged; `Entered` and `Done` say how far it came. The
// pieces' touch steps (--touch) act on the board as in any level. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Solvane {

class SandboxEntry {
public:
    // `itemCodes`: catalogue codes to add after entering (none: only enter).
    explicit SandboxEntry(std::vector<std::string> itemCodes, uint32_t seed = 20);
    // Per frame: enters once the game is ready; later frames do nothing.
    void Tick();
    bool Entered() const { return entered_; }
    // Every listed piece was asked for (a code outside the catalogue is logged and skipped).
    bool Done() const { return *done_; }
    // The frame the sandbox opened in (-1 before).
    long long EnteredFrame() const { return enteredFrame_; }

private:
    std::vector<std::string> codes_;
    uint32_t seed_;
    bool entered_ = false;
    long long enteredFrame_ = -1;
    std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

// The sandbox pieces on the board now.
int SandboxPieceCount();

} // namespace Solvane
