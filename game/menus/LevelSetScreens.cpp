/*
 * Fills the level-set list and the level grid with tiles built from the level map and the player's
 * progress, and passes taps on to the UIManager. Both screens work alike: they gather the tiles
 * already under Content once, copy a template when there are too few, and hide the surplus. A tile
 * stores the set, and in the grid also the level, that it was last filled with, and a tap reads
 * those stored values instead of the labels. When a singleton is absent, counts fall back to 0 and
 * requests to the manager are dropped.
 */
#include "game/menus/LevelSetScreens.h"

#include "game/screens/UIManager.h"

#include "game/board/Config.h"
#include "game/flow/Game.h"
#include "game/flow/StarsSystem.h"

#include "framework/base/MathUtils.h"
#include "framework/state/InfraState.h"
#include "framework/ui/ZWindow.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace Solvane {

using Zantic::Zanlib::InfraState;
using Zantic::Zanlib::LevelMapManager;
using Zantic::Zanlib::LevelSetID;

namespace {

void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
    if (auto* t = label.Get()) t->text = text;
}
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}
// Standard Roman numerals end at 3999 (MMMCMXCIX), so numbers outside 0 to 3999 are shown as plain
// digits.
std::string Roman(int num) {
    if (num < 0 || num > 3999) return std::to_string(num);
    return Zantic::Zanlib::MathUtils::ToRomanNumeral(num);
}
int ActiveSetNum() { return InfraState::Instance ? InfraState::Instance->ActiveLevelSetNum.Value() : 0; }
// The fallback 0 can't match a tile in the grid, whose levels count from 1, so without the state
// no level gets the active mark.
int ActiveSetLevelNum() { return InfraState::Instance ? InfraState::Instance->ActiveLevelSetLevelNum.Value() : 0; }
int LevelsIn(const LevelSetID& set) {
    return LevelMapManager::Instance ? LevelMapManager::Instance->GetNumLevelsInSet(set) : 0;
}
// Collects the components of type T on the children of `content` (the tiles placed in the layout).
template <typename T> void CollectTiles(engine::SceneObject* content, std::vector<engine::Ref<T>>& into) {
    if (!content) return;
    for (engine::SceneObject* child : content->Children())
        if (T* tile = child->GetComponent<T>()) into.emplace_back(tile);
}
// Tile `index`, copied from `templ` under `content` when there are not enough.
template <typename T>
T* TileAt(size_t index, std::vector<engine::Ref<T>>& tiles, engine::SceneObject* templ, engine::SceneObject* content) {
    // Grows the list one copy at a time until `index` exists. Callers ask for indexes in rising
    // order, so a call normally adds one tile at most. A null result makes them stop filling and
    // hide the tiles from that index on.
    while (tiles.size() <= index) {
        if (!templ || !content) return nullptr;
        engine::SceneObject& copy = engine::Instantiate(*templ, content);
        T* tile = copy.GetComponent<T>();
        if (!tile) {
            engine::Log::Error("screens: the tile template '" + templ->Name() + "' has no tile component");
            // The failed copy already sits under `content`, so it is removed at once; left there,
            // it would stay in the layout as a child that no list tracks.
            engine::DestroyImmediate(&copy);
            return nullptr;
        }
        tiles.emplace_back(tile);
    }
    return tiles[index].Get();
}

} // namespace

std::string ProgressText(int a, int b) { return std::to_string(a) + "/" + std::to_string(b); }

float ProgressFill(int a, int b) {
    // Returning early keeps the division away from zero and also covers a negative total.
    // Otherwise 3 of 12 gives 0.25, and 15 of 12 is held at 1.
    if (b <= 0) return 0;
    return std::clamp(float(a) / float(b), 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// NewLevelSetsCanvas
// ---------------------------------------------------------------------------------------------

void NewLevelSetsCanvas::SingletonAwake() {
    SetActive(SandboxRoot, GameConf().playground);
    // The click handlers capture this Ref and test it before each use, where a bare `this` could
    // not be checked. The tasks from SandboxClicked and Close are discarded because nothing here
    // waits for their end.
    engine::Ref<NewLevelSetsCanvas> self(this);
    if (auto* b = SandboxButton.Get()) b->onClick.Subscribe([self] { if (self) (void)self->SandboxClicked(); });
    if (auto* b = SettingsButton.Get()) b->onClick.Subscribe([self] { if (self) self->SettingsClick(); });
    if (auto* b = CloseButton.Get()) b->onClick.Subscribe([self] { if (self) (void)self->Close(); });
}

void NewLevelSetsCanvas::Start() { SetText(SandboxSubtitleText, GameConf().sandbox_subtitle.value_or("")); }

void NewLevelSetsCanvas::OnEnable() {
    SetData();
    UpdateSandbox();
}

void NewLevelSetsCanvas::SetData() {
    // Collecting happens once only. TileAt places its copies under Content and adds them to
    // uiItems itself, so a second collection would list the same tiles twice.
    if (!collected_) {
        CollectTiles(Content.Get(), uiItems);
        collected_ = true;
    }
    // Without a level map the tiles keep what they showed before; nothing is hidden or cleared.
    if (!LevelMapManager::Instance) return;
    const std::vector<LevelSetID>& sets = LevelMapManager::Instance->AllLevelSetIDs();
    size_t filled = 0;
    for (size_t i = 0; i < sets.size(); ++i) {
        NewLevelSetUI* tile = TileAt(i, uiItems, TileTemplate.Get(), Content.Get());
        if (!tile) break;
        tile->Owner().SetActive(true);
        tile->SetData(sets[i]);
        // Counts the tiles really filled, not the sets. With 5 sets and 8 tiles it ends at 5 and
        // tiles 5 to 7 are hidden; with 5 sets, 3 tiles and no template it ends at 3.
        filled = i + 1;
    }
    for (size_t i = filled; i < uiItems.size(); ++i)
        if (auto* t = uiItems[i].Get()) t->Owner().SetActive(false);
}

void NewLevelSetsCanvas::UpdateSandbox() {
    Game* game = Game::instance.Get();
    // With no Game instance the sandbox counts as locked, and the star progress is shown.
    const bool unlocked = game && game->SandboxUnlocked();
    SetActive(SandboxLockedImage, !unlocked);
    SetActive(SandboxStarsProgress, !unlocked);
    SetActive(SandboxUnlockedImage, unlocked);
    if (unlocked) {
        auto* icon = SandboxStarsImage.Get();
        auto* place = SandboxStarsImageUnlockedPlaceholder.Get();
        auto* iconRect = icon ? engine::ui::RectOf(*icon) : nullptr;
        auto* placeRect = place ? engine::ui::RectOf(*place) : nullptr;
        // World positions are used so that the icon lands on the placeholder even if the two have
        // different parents.
        if (iconRect && placeRect) iconRect->SetWorldPosition(placeRect->WorldPosition());
    } else {
        const int total = StarsSystem::Instance ? StarsSystem::Instance->TotalStarsCollected() : 0;
        SetText(SandboxStarsText, ProgressText(total, GameConf().sandbox_stars_to_unlock));
    }
}

void NewLevelSetsCanvas::LevelSetClicked(NewLevelSetUI& tile) {
    if (UIManager* ui = UIManager::Find()) ui->NewLevelSetClicked(tile.levelSet);
}

// Asks the manager to enter the sandbox and closes the list only when that succeeds. A refusal, a
// missing manager or a standard exception, which is logged, leaves the list open.
engine::Task<void> NewLevelSetsCanvas::SandboxClicked() {
    engine::Ref<NewLevelSetsCanvas> self(this);
    UIManager* ui = UIManager::Find();
    if (!ui) co_return;
    bool entered = false;
    try {
        entered = co_await ui->SandboxClickedFromNewLevelSets();
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("screens: the sandbox entry failed: ") + e.what());
        co_return;
    }
    // The list may have been destroyed while the task was suspended, so `self` is tested before it
    // is used again.
    if (entered && self) co_await self->Close();
}

void NewLevelSetsCanvas::SettingsClick() {
    if (UIManager* ui = UIManager::Find()) ui->NEW_ShowSettings();
}

// Waits for the close animation if the window has one, otherwise hides the window directly. The
// manager is told last, after the exit has finished, and only if this list still exists.
engine::Task<void> NewLevelSetsCanvas::Close() {
    engine::Ref<NewLevelSetsCanvas> self(this);
    if (auto* anim = Owner().GetComponent<Zantic::Zanlib::IWindowCloseAnimation>()) co_await anim->Close();
    else Owner().SetActive(false);
    if (self)
        if (UIManager* ui = UIManager::Find()) ui->NewLevelSetsClosed();
}

// ---------------------------------------------------------------------------------------------
// NewLevelSetUI
// ---------------------------------------------------------------------------------------------

void NewLevelSetUI::Awake() {
    // The button is looked up on the tile's own object, so copies made from the template need no
    // extra wiring. A tile without one simply can't be tapped.
    engine::Ref<NewLevelSetUI> self(this);
    if (auto* b = Owner().GetComponent<engine::ui::Button>()) b->onClick.Subscribe([self] { if (self) self->OnClick(); });
}

void NewLevelSetUI::SetData(const LevelSetID& set) {
    // Kept because a tap hands the whole tile to the list, which reads the set from here.
    levelSet = set;
    // A subtitle that is present but empty counts as none and selects V1. The texts of both
    // layouts are filled below in either case, so a reused tile can switch layout without keeping
    // an old name or count.
    const bool hasSubtitle = set.Subtitle && !set.Subtitle->empty();
    SetActive(V1, !hasSubtitle);
    SetActive(V2, hasSubtitle);

    Game* game = Game::instance.Get();
    const int levels = LevelsIn(set);
    const int unlocked = game ? game->GetNumUnlockedLevelsInLevelSet(set) : 0;
    SetText(LevelProgressTextA, ProgressText(unlocked, levels));
    SetText(LevelProgressTextB, ProgressText(unlocked, levels));
    if (auto* fill = LevelProgressImage.Get()) fill->fillAmount = ProgressFill(unlocked, levels);
    SetText(StarsProgressText, ProgressText(game ? game->GetNumCollectedStarsInLevelSet(set) : 0,
                                            game ? game->GetTotalNumStarsInLevelSet(set) : 0));

    const bool locked = Game::IsLevelSetLocked(set);
    SetActive(LockImage, locked);
    // The numeral's object is hidden while the set is locked, so the text left from an earlier set
    // is not seen and needs no clearing.
    if (auto* num = LevelSetNumText.Get()) num->Owner().SetActive(!locked);
    const std::string name = set.Name.empty() ? "Levels" : set.Name;
    SetText(LevelSetNameA, name);
    SetText(LevelSetNameB, name);
    SetText(LevelSetSubtitle, set.Subtitle.value_or(""));
    if (!locked) {
        SetActive(Circle, set.Num == ActiveSetNum());
        SetText(LevelSetNumText, Roman(set.Num));
    } else {
        // A locked set never shows the active-set mark, even when a tile showed it before.
        SetActive(Circle, false);
    }
}

// Goes through the list's singleton, so a tile needs no reference to the screen that holds it.
// Without a list the tap is ignored.
void NewLevelSetUI::OnClick() {
    if (NewLevelSetsCanvas* list = NewLevelSetsCanvas::Instance.Get()) list->LevelSetClicked(*this);
}

// ---------------------------------------------------------------------------------------------
// NewLevelsCanvas
// ---------------------------------------------------------------------------------------------

void NewLevelsCanvas::Awake() {
    engine::Ref<NewLevelsCanvas> self(this);
    if (auto* b = CloseButton.Get()) b->onClick.Subscribe([self] { if (self) (void)self->Close(); });
}

int NewLevelsCanvas::nLevels() const { return LevelsIn(levelSet); }

void NewLevelsCanvas::SetData(const LevelSetID& set) {
    // Must be stored before nLevels() and PopulateLevels() run, since both read the member and not
    // the parameter; otherwise the header and grid would count the previous set's levels.
    levelSet = set;
    Game* game = Game::instance.Get();
    const int levels = nLevels();
    const int unlocked = game ? game->GetNumUnlockedLevelsInLevelSet(set) : 0;
    SetText(LevelProgressText, ProgressText(unlocked, levels));
    if (auto* fill = LevelProgressImage.Get()) fill->fillAmount = ProgressFill(unlocked, levels);
    SetText(StarsProgressText, ProgressText(game ? game->GetNumCollectedStarsInLevelSet(set) : 0,
                                            game ? game->GetTotalNumStarsInLevelSet(set) : 0));
    SetText(LevelSetText, set.Name);
    SetText(LevelSetNumText, Roman(set.Num));
    PopulateLevels();
}

void NewLevelsCanvas::PopulateLevels() {
    if (!collected_) {
        CollectTiles(Content.Get(), uiLevels);
        collected_ = true;
    }
    const int levels = nLevels();
    StarsSystem* stars = StarsSystem::Instance.Get();
    int filled = 0;
    for (int n = 1; n <= levels; ++n) {
        // Levels count from 1 and tiles from 0, so level 7 uses tile 6.
        LevelWithStarsNew* tile = TileAt(size_t(n - 1), uiLevels, LevelTemplate.Get(), Content.Get());
        if (!tile) break;
        // Both numbers must match. With the level number alone, playing level 3 of one set would
        // mark level 3 in the grid of every other set too.
        const bool active = n == ActiveSetLevelNum() && levelSet.Num == ActiveSetNum();
        // Without a StarsSystem each level is passed as -1, so the whole grid appears locked and
        // ignores taps.
        tile->SetData(n, stars ? stars->GetLevelStars(n, levelSet) : -1, active, levelSet);
        tile->Owner().SetActive(true);
        filled = n;
    }
    // The last level filled is also the index of the first surplus tile: after 5 levels, hiding
    // starts at tile 5.
    for (size_t i = size_t(filled); i < uiLevels.size(); ++i)
        if (auto* t = uiLevels[i].Get()) t->Owner().SetActive(false);
}

// Nothing of this object is used after the wait, so no Ref to itself is needed here, unlike in the
// list's Close.
engine::Task<void> NewLevelsCanvas::Close() {
    if (auto* anim = Owner().GetComponent<Zantic::Zanlib::IWindowCloseAnimation>()) co_await anim->Close();
    else Owner().SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// LevelWithStarsNew
// ---------------------------------------------------------------------------------------------

void LevelWithStarsNew::Awake() {
    engine::Ref<LevelWithStarsNew> self(this);
    if (auto* b = Owner().GetComponent<engine::ui::Button>()) b->onClick.Subscribe([self] { if (self) self->LoadLevel(); });
}

void LevelWithStarsNew::SetData(int levelNum, int starsWon, bool active, const LevelSetID& set) {
    level = levelNum;
    stars = starsWon;
    levelSet = set;
    SetActive(circleEffect, active);
    // Zero stars and locked are different states: 0 shows the number with three empty stars, while
    // -1 shows the lock and hides both stars and number.
    const bool locked = starsWon < 0;
    SetActive(LockImage, locked);
    const engine::Ref<engine::ui::Image>* starImages[] = {&Star1, &Star2, &Star3};
    for (int k = 1; k <= 3; ++k) {
        engine::ui::Image* star = starImages[k - 1]->Get();
        if (!star) continue;
        star->Owner().SetActive(!locked);
        // With 2 stars won, k = 1 and 2 take the full sprite and k = 3 the empty one. A locked
        // tile gets empty sprites too, though its stars are hidden.
        star->sprite = starsWon >= k ? FullStar : EmptyStar;
    }
    SetText(Text, locked ? "" : std::to_string(levelNum));
}

void LevelWithStarsNew::LoadLevel() {
    // A tile that was never filled still has stars -1 and level 0, so it is ignored here as well.
    if (stars < 0 || level <= 0) return;  // a locked tile ignores taps
    if (UIManager* ui = UIManager::Find()) ui->LoadLevel(level, levelSet);
}

} // namespace Solvane
