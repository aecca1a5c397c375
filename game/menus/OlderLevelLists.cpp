/*
 * Fills two kinds of level list with numbered tiles and starts the level that is tapped.
 * LevelsCanvas builds its tiles once and keeps them in uiLevels, where level n sits at index n -
 * 1; LevelsMenu keeps no list and numbers its root's children afresh at each update. Both take
 * stars from StarsOf, where a negative count means locked. A UILevel tile asks the game for the
 * level and closes its grid, while a LevelWithStars tile goes through UIManager. Changed stars
 * reach a grid tile at once through UpdateLevelStars, or at its next enabling through SetDirty.
 */
#include "game/menus/OlderLevelLists.h"

#include "game/menus/FastScroll.h"
#include "game/screens/UIManager.h"

#include "game/flow/Game.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/StarsSystem.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/state/LevelMapManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Image.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"

#include <filesystem>

namespace Solvane {

using Zantic::Zanlib::LevelMapManager;
using Zantic::Zanlib::LevelSetID;

namespace {

// Without a level map the total is 0, so the lists create no tiles.
int TotalLevels() { return LevelMapManager::Instance ? LevelMapManager::Instance->TotalNumLevels() : 0; }
LevelSetID ActiveSet() { return LevelMapManager::Instance ? LevelMapManager::Instance->ActiveLevelSetID : LevelSetID{}; }
// Without a star system the answer is -1, which the tiles treat as locked; 0 would mean unlocked
// with no star won.
int StarsOf(int level) {
    StarsSystem* stars = StarsSystem::Instance.Get();
    return stars ? stars->GetLevelStars(level, ActiveSet()) : -1;
}
// 0 stands for no level in play. Tiles count from 1, so none is then marked as current.
int CurrentLevel() {
    Game* game = Game::instance.Get();
    return game && game->Loader() ? game->Loader()->LevelNum() : 0;
}
void Enable(const engine::Ref<engine::ui::Image>& image, bool on) {
    if (auto* i = image.Get()) i->SetEnabled(on);
}

} // namespace

// A picture wider than high keeps the frame's width, any other keeps its height, and the other
// side follows from the picture's proportions. In a 200 x 200 frame, a 400 x 300 picture gives 200
// x 150 and a 300 x 400 one gives 150 x 200. An empty picture returns the frame unchanged, which
// avoids a division by zero.
engine::Vec2 FitToAspect(engine::Vec2 frame, engine::Vec2 picture) {
    if (picture.x <= 0 || picture.y <= 0) return frame;
    if (picture.x > picture.y) return {frame.x, frame.x * picture.y / picture.x};
    return {frame.y * picture.x / picture.y, frame.y};
}

// ---------------------------------------------------------------------------------------------
// LevelsCanvas
// ---------------------------------------------------------------------------------------------

void LevelsCanvas::Awake() {
    engine::Ref<LevelsCanvas> self(this);
    if (auto* b = BackButton.Get()) b->onClick.Subscribe([self] { if (self) self->BackToGame(); });
}

void LevelsCanvas::Start() {
    // The grid fills rows first, two columns, its content anchored to the top across the width.
    if (auto* content = Content.Get()) {
        if (auto* grid = content->GetComponent<engine::ui::GridLayoutGroup>()) {
            grid->constraint = engine::ui::GridConstraint::FixedColumnCount;
            grid->constraintCount = 2;
        }
        if (auto* rect = engine::ui::RectOf(*content)) {
            rect->anchorMin = {0, 1};
            rect->anchorMax = {1, 1};
            // With the pivot on the top edge, content that grows with more rows extends downwards
            // and its first row stays in place.
            rect->pivot = {0.5f, 1};
        }
    }
    FirstInit();
}

void LevelsCanvas::FirstInit() {
    // Start and UpdateLevelStars both come here, whichever is first, and the flag keeps the tiles
    // from being collected twice. It is set before the work, so the level map has to be ready by
    // the first call.
    if (built_) return;
    built_ = true;
    if (auto* content = Content.Get())
        for (engine::SceneObject* child : content->Children())
            if (auto* tile = child->GetComponent<UILevel>()) uiLevels.emplace_back(tile);
    const int total = TotalLevels();
    int filled = 0;
    // Tiles already in the layout are used first and the template supplies the rest: with 3 tiles
    // and 10 levels, 7 copies are made. Since at most one tile is added per round, index n - 1
    // exists once this test has passed.
    for (int n = 1; n <= total; ++n) {
        if (uiLevels.size() < size_t(n)) {
            if (!LevelTemplate || !Content) break;
            engine::SceneObject& copy = engine::Instantiate(*LevelTemplate.Get(), Content.Get());
            auto* tile = copy.GetComponent<UILevel>();
            if (!tile) {
                // A copy without a UILevel is removed at once, or it would stay in the grid as an
                // empty cell. Further copies would lack it too, so the loop ends.
                engine::DestroyImmediate(&copy);
                break;
            }
            uiLevels.emplace_back(tile);
        }
        UILevel* tile = uiLevels[size_t(n - 1)].Get();
        tile->Owner().SetActive(true);
        tile->SetData(n, StarsOf(n));
        filled = n;
    }
    // Hides layout tiles beyond the last level: with 12 tiles and 10 levels, indices 10 and 11 go.
    for (size_t i = size_t(filled); i < uiLevels.size(); ++i)
        if (auto* t = uiLevels[i].Get()) t->Owner().SetActive(false);
}

void LevelsCanvas::UpdateLevelStars(int levelNum, int stars) {
    // Stars may be reported before the grid was first shown, so the tiles are built here if
    // needed. A level outside the range is ignored.
    FirstInit();
    if (levelNum >= 1 && size_t(levelNum) <= uiLevels.size())
        if (auto* tile = uiLevels[size_t(levelNum - 1)].Get()) tile->SetData(levelNum, stars);
}

void LevelsCanvas::SetDirty(int level) {
    // Rejected before the cast below, where a negative number would turn into a huge unsigned one.
    // The tiles have to be built already, as this method does not build them; the mark takes
    // effect in the tile's OnEnable.
    if (level <= 0) return;
    if (size_t(level) > uiLevels.size()) {
        Zantic::Zanlib::ZanticAnalytics::Error(
            "ui_error", {{"err", "trying to set level " + std::to_string(level) + " as dirty in LevelsCanvas but it only has " +
                                     std::to_string(uiLevels.size()) + " levels"}});
        return;
    }
    if (auto* tile = uiLevels[size_t(level - 1)].Get()) tile->dirty = true;
}

// The level in play may have changed while the grid was hidden. Recolouring is enough for that and
// reads no stars or screenshot files.
void LevelsCanvas::OnEnable() {
    for (auto& t : uiLevels)
        if (auto* tile = t.Get()) tile->UpdateActive();
}

void LevelsCanvas::OpenedFrom(engine::SceneObject& source) { SourceCanvas = engine::Ref<engine::SceneObject>(&source); }

// With closeAll false the canvas that opened this one comes back, through its own effect if it has
// a MenuBaseCanvas. With true it stays hidden, which a tapped level needs. The source is forgotten
// either way, so a later close cannot bring back an old one.
void LevelsCanvas::Close(bool closeAll) {
    if (auto* source = SourceCanvas.Get(); source && !closeAll) {
        if (auto* menu = source->GetComponent<MenuBaseCanvas>()) menu->ShowEffect();
        else source->SetActive(true);
    }
    SourceCanvas = {};
    Owner().SetActive(false);
}

void LevelsCanvas::BackToGame() { Close(false); }

// ---------------------------------------------------------------------------------------------
// UILevel
// ---------------------------------------------------------------------------------------------

void UILevel::Awake() {
    if (auto* t = Text_image.Get()) t->Owner().SetActive(true);
    if (auto* t = Text_noimage.Get()) t->Owner().SetActive(false);
    Text = Text_image;
    engine::Ref<UILevel> self(this);
    if (auto* b = Owner().GetComponent<engine::ui::Button>()) b->onClick.Subscribe([self] { if (self) self->LoadLevel(); });
}

void UILevel::SetData(int levelNum, int starsWon) {
    // Repeats the label choice of Awake, so filling a tile does not depend on Awake having run.
    if (auto* t = Text_image.Get()) t->Owner().SetActive(true);
    if (auto* t = Text_noimage.Get()) t->Owner().SetActive(false);
    Text = Text_image;
    leveLNum = levelNum;
    stars = starsWon;
    // The sign carries the lock and the value the stars. With 2, the first two stars get
    // StarGoodColor and the third StarBadColor; with 0 all three are shown in StarBadColor; with
    // -1 they are disabled.
    unlocked = starsWon >= 0;
    if (auto* t = Text.Get()) t->text = std::to_string(levelNum);
    const engine::Ref<engine::ui::Image>* starImages[] = {&Star1, &Star2, &Star3};
    for (int k = 1; k <= 3; ++k)
        if (auto* star = starImages[k - 1]->Get()) {
            star->SetEnabled(unlocked);
            star->color = starsWon >= k ? StarGoodColor : StarBadColor;
        }
    UpdateLevelState();
    UpdateActive();
}

void UILevel::UpdateLevelState() {
    Enable(LockImage, !unlocked);
    // Enabled again at each update, so a tile whose screenshot was missing last time can show one
    // that has been saved since.
    Enable(ScrenshotImage, unlocked);
    if (!unlocked) {
        if (auto* i = LevelImage.Get()) i->color = LevelLockedColor;
        if (auto* t = Text.Get()) t->color = LevelLockedColor;
        return;
    }
    if (auto* i = LevelImage.Get()) i->color = leveLNum == CurrentLevel() ? LevelCurrColor : LevelColor;
    if (auto* t = Text.Get()) t->color = LevelColor;
    engine::ui::Image* shot = ScrenshotImage.Get();
    Game* game = Game::instance.Get();
    if (!shot || !game) return;
    const std::filesystem::path file = game->GetLevelScreenshotPath(leveLNum);
    engine::Image pixels;
    std::error_code ec;
    // The error_code form reports a failed file query as false instead of throwing. A missing or
    // unreadable picture just hides the screenshot, and the tile remains playable.
    if (!std::filesystem::is_regular_file(file, ec) || !engine::LoadPng(file.string(), pixels).ok) {
        shot->SetEnabled(false);
        return;
    }
    const std::string name = "level_screenshot_" + std::to_string(leveLNum);
    // The size is read before the pixels are moved into the sprite.
    const engine::Vec2 size{float(pixels.width), float(pixels.height)};
    engine::ui::SpriteLibrary::Add(engine::ui::Sprite{name, std::move(pixels), {}});
    shot->sprite = name;
    engine::ui::RectTransform& rect = shot->Rect();
    // The fit starts from the tile's present size, which an earlier update may have fitted
    // already. The same proportions then change nothing: 200 x 150 with a 400 x 300 picture stays
    // 200 x 150.
    const engine::Vec2 fitted = FitToAspect(rect.Size(), size);
    rect.SetSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, fitted.x);
    rect.SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, fitted.y);
}

void UILevel::UpdateActive() {
    // A locked tile keeps LevelLockedColor.
    if (!unlocked) return;
    if (auto* i = LevelImage.Get()) i->color = leveLNum == CurrentLevel() ? LevelCurrColor : LevelColor;
}

void UILevel::OnEnable() {
    // A marked tile reads its stars again, which may also unlock it, and reloads its screenshot.
    // The number test skips a tile that was never filled.
    if (dirty && leveLNum > 0) SetData(leveLNum, StarsOf(leveLNum));
    dirty = false;
}

void UILevel::LoadLevel() {
    if (!unlocked) return;
    if (Game* game = Game::instance.Get()) {
        engine::Task<bool> load = game->LoadSpecificLevel(leveLNum, ActiveSet());
        (void)load;  // not awaited: a refused load leaves the level in play
    }
    // The tile holds no reference to its grid, so it climbs to the nearest LevelsCanvas above it.
    // The grid closes without waiting for the load's result.
    for (engine::SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (auto* grid = o->GetComponent<LevelsCanvas>()) {
            grid->Close(true);
            break;
        }
}

// ---------------------------------------------------------------------------------------------
// LevelsMenu
// ---------------------------------------------------------------------------------------------

void LevelsMenu::Awake() {
    engine::Ref<LevelsMenu> self(this);
    if (auto* b = CloseButton.Get()) b->onClick.Subscribe([self] { if (self) self->Close(); });
    PopulateLevels();
}

void LevelsMenu::PopulateLevels() {
    engine::SceneObject* root = LevelsRoot.Get();
    engine::SceneObject* templ = LevelWithStarsTemplate.Get();
    if (!root) return;
    // Children already under the root count towards the total, so just the shortfall is created
    // and a repeated call adds nothing. Without a template the existing tiles are still numbered.
    const int total = TotalLevels();
    while (templ && int(root->ChildCount()) < total) engine::Instantiate(*templ, root).SetActive(true);
    UpdateLevels();
    // The search begins at the root itself and stops at the nearest FastScroll. It runs once the
    // tiles are in place.
    for (engine::SceneObject* o = root; o; o = o->Parent())
        if (auto* scroll = o->GetComponent<FastScroll>()) {
            scroll->SetVerticalNormalizedPosition(1);
            break;
        }
}

void LevelsMenu::UpdateLevels() {
    engine::SceneObject* root = LevelsRoot.Get();
    if (!root) return;
    int i = 0;
    for (engine::SceneObject* child : root->Children()) {
        auto* tile = child->GetComponent<LevelWithStars>();
        if (!tile) continue;
        // Counts tiles, not children, so a child without LevelWithStars takes no number and the
        // levels stay consecutive.
        const int n = ++i;
        const int stars = StarsOf(n);
        tile->UpdateState(stars, stars >= 0, n, CurrentLevel() == n);
    }
}

void LevelsMenu::Close() { Owner().SetActive(false); }

// ---------------------------------------------------------------------------------------------
// LevelWithStars
// ---------------------------------------------------------------------------------------------

void LevelWithStars::Awake() {
    engine::Ref<LevelWithStars> self(this);
    if (auto* b = Owner().GetComponent<engine::ui::Button>()) b->onClick.Subscribe([self] { if (self) self->LoadLevel(); });
}

void LevelWithStars::UpdateState(int stars, bool isUnlocked, int levelNum, bool currLevel) {
    level = levelNum;
    unlocked = isUnlocked;
    if (auto* lock = LockImage.Get()) lock->Owner().SetActive(!isUnlocked);
    // Locked wins over current, so a locked tile never gets CurrLevelColor.
    if (auto* b = ButtonImage.Get()) b->color = !isUnlocked ? LockColor : currLevel ? CurrLevelColor : RegularColor;
    const engine::Ref<engine::ui::Image>* roots[] = {&StarRoot1, &StarRoot2, &StarRoot3};
    const engine::Ref<engine::ui::Image>* starImages[] = {&Star1, &Star2, &Star3};
    // With 2 stars the first two roots are shown and the third is hidden. A locked tile hides all
    // three, whatever count it was given.
    for (int k = 1; k <= 3; ++k) {
        if (auto* r = roots[k - 1]->Get()) r->Owner().SetActive(stars >= k && isUnlocked);
        if (auto* s = starImages[k - 1]->Get()) s->color = stars >= k ? StarColor : engine::Color::White();
    }
    if (auto* t = Text.Get()) t->text = isUnlocked ? std::to_string(levelNum) : "";
}

void LevelWithStars::LoadLevel() {
    if (!unlocked || level <= 0) return;  // the tile keeps its number; a locked one ignores taps
    // The tile stores a number without its set, so the set active at the moment of the tap is the
    // one loaded.
    if (UIManager* ui = UIManager::Find()) ui->LoadLevel(level, ActiveSet());
}

} // namespace Solvane
