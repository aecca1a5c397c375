/*
 * Runs the sandbox by keeping two weak lists on the game controller, one for the level set aside
 * and one for the sandbox pieces, and hiding one while the other is played. Entering either copies
 * the level's pieces and maps each to its copy, or closes the level and brings back earlier
 * pieces; leaving drops the mode flag, saves and hides. The way back reads that map to start each
 * level piece from its copy's place. Work that goes on after a wait first checks weak references,
 * since the sandbox or the piece may have gone meanwhile.
 */
#include "game/sandbox/Playground.h"

#include "game/board/BoardComponents.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightSource.h"
#include "game/flow/Game.h"
#include "game/level/LevelSerializer.h"
#include "game/level/LevelTrace.h"
#include "game/look/Background.h"
#include "game/look/LookComponents.h"
#include "game/look/Orb.h"
#include "game/sandbox/NewPieceEffect.h"
#include "game/sandbox/PieceColors.h"
#include "game/sandbox/PlaygroundItems.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/RandomUtils.h"
#include "framework/state/StorageUtils.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Selectable.h"
#include "engine/platform/NativeAlert.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Solvane {

using Zantic::Zanlib::ZanticAnalytics;

namespace {

// The first draggable piece on an object or its children.
DragableWithRuler* DragableOf(engine::SceneObject& o) { return o.GetComponentInChildren<DragableWithRuler>(true); }

// The live objects of a list of weak references.
std::vector<engine::SceneObject*> Live(const std::vector<engine::Ref<engine::SceneObject>>& list) {
    // Pieces already marked for destruction count as gone. The raw pointers are good only until
    // something is destroyed, so callers take a fresh list each time.
    std::vector<engine::SceneObject*> out;
    for (const auto& ref : list)
        if (engine::SceneObject* o = ref.Get(); o && !o->IsDestroying()) out.push_back(o);
    return out;
}

// Radius of the touch area given to sandbox pieces whose template has none (orbs, sources, walls:
// fixed in levels, movable here).
constexpr float kSandboxTouchRadius = 0.8f;

// Makes a sandbox piece movable now, with a touch area if its template has none.
void MakeMovable(engine::SceneObject& piece) {
    for (DragableWithRuler* d : piece.GetComponentsInChildren<DragableWithRuler>(true)) {
        // The touch area is added only where none exists, so a second call, as on each unhide,
        // keeps the one already there and just turns interaction on.
        if (!d->Owner().GetComponent<engine::input::Selectable>()) {
            auto& touch = d->Owner().AddComponent<engine::input::Selectable>();
            touch.Shape = engine::input::Selectable::PickShape::Circle;
            touch.Radius = kSandboxTouchRadius;
        }
        d->SetInteractiveNow(true);
    }
}

void Hide(const std::vector<engine::Ref<engine::SceneObject>>& list) {
    // The list itself is left alone, so the matching unhide finds the same pieces later.
    for (engine::SceneObject* o : Live(list)) {
        if (DragableWithRuler* d = DragableOf(*o)) d->SetInteractiveNow(false);
        o->SetActive(false);
    }
}

// The serial number in front of a sandbox piece's name ("12-orb" -> 12), or -1.
int SerialOfName(const std::string& name) {
    size_t n = 0;
    while (n < name.size() && n < 9 && std::isdigit(static_cast<unsigned char>(name[n]))) ++n;
    // At most nine digits are read, so the largest value, 999999999, fits an int and stoi cannot
    // overflow. "1234567890-orb" stops after nine digits, meets a digit instead of the dash and
    // gives -1, as do "orb" and "12".
    if (n == 0 || n >= name.size() || name[n] != '-') return -1;
    return std::stoi(name.substr(0, n));
}

// The sandbox's own writer and reader: the game's serializer keeps the uid maps of the board in
// play (its recording), which storing the sandbox must not replace.
LevelSerializer& StoreSerializer() {
    // Built on first use, then shared by SaveBoard and RestoreBoard.
    static LevelSerializer serializer(DefaultTemplatesFolder());
    return serializer;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

Playground& Playground::Ensure() {
    // While an instance lives, it is returned and no second root is made. The effect template
    // hangs under the root, so it lasts across scene loads with it.
    if (Playground* p = instance.Get()) return *p;
    engine::SceneObject& root = engine::SceneObject::Create("PlaygroundRoot");
    Playground& sandbox = root.AddComponent<Playground>();
    sandbox.PGNewItemEffect = engine::Ref<engine::SceneObject>(&MakeNewPieceEffectTemplate(root));
    return sandbox;
}

void Playground::SingletonAwake() {
    engine::DontDestroyOnLoad(&Owner());
    // The hook is static and can outlive this component, so it captures a weak reference; once the
    // sandbox is gone, calling it does nothing.
    engine::Ref<Playground> self(this);
    Game::ExitPlaygroundMode = [self] {
        if (self) self->ExitPlaygroundMode();
    };
}

void Playground::OnApplicationQuit() {
    // The mode check protects the stored board: in a run that has not opened the sandbox the piece
    // list is empty, and SaveBoard would delete the file.
    if (Game* g = Controller(); g && g->PlaygroundMode()) SaveBoard();
}

void Playground::OnDestroy() {
    // Only the component that is the current instance clears the hook, so the end of a duplicate
    // leaves the live sandbox connected.
    if (instance.Get() == this) Game::ExitPlaygroundMode = nullptr;
}

Game* Playground::Controller() const { return Game::instance.Get(); }

int Playground::Draw(int minInclusive, int maxExclusive) {
    // `draw` is looked at on each call, so a script can install or swap it between two placements.
    return draw ? draw(minInclusive, maxExclusive) : Zantic::Zanlib::SharedRandom::Range(minInclusive, maxExclusive);
}

// ---------------------------------------------------------------------------------------------
// Entering and leaving
// ---------------------------------------------------------------------------------------------

engine::Task<void> Playground::EnterPlaygroundMode(bool copyCurrentGameElements) {
    Game* g = Controller();
    if (!g) co_return;
    // Comes before the mode check, so a repeated entry while already in the sandbox still makes
    // the controller interactive.
    g->SetInteractive(true);
    if (g->PlaygroundMode()) co_return;
    if (BackgroundScript* background = BackgroundScript::Instance.Get()) background->PlaygroundOpen();
    g->LevelGameElements.clear();
    // Taken before any copy is made; later, the copies would be mixed in with the level's own
    // pieces.
    for (engine::SceneObject* piece : g->GetAllGameElements(true)) g->LevelGameElements.emplace_back(piece);
    HideLevelGameElements();
    ZanticAnalytics::Info("special.pg_enter");
    engine::Ref<Playground> self(this);
    if (copyCurrentGameElements) {
        restoreTried_ = true;  // this visit's copies are the sandbox's board from now on
        // The copies replace whatever an earlier visit left, hidden pieces included. The map is
        // emptied along with them, so CopyOf answers for this visit only.
        DestroyPlaygroundGameElements();
        levelToCopy_.clear();
        std::map<const Portal*, Portal*> portalCopies;  // level portal -> its copy
        for (engine::SceneObject* piece : Live(g->LevelGameElements)) {
            engine::SceneObject& copy = CopyPiece(*piece);
            MakeMovable(copy);
            g->PlaygroundGameElements.emplace_back(&copy);
            levelToCopy_[piece] = engine::Ref<engine::SceneObject>(&copy);
            // A pair of portals stays a pair: the copies link to each other, not to the level's.
            Portal* original = piece->GetComponentInChildren<Portal>(true);
            Portal* mine = copy.GetComponentInChildren<Portal>(true);
            if (original && mine) {
                // A cloned portal may still point at the level's partner, so its link is cleared
                // first. A portal whose partner is not copied stays single.
                mine->Other = engine::Ref<Portal>();
                portalCopies[original] = mine;
                // One pass is enough for both ends of a pair. For linked portals A and B, A comes
                // first and its partner is not in the map yet, so only its copy is noted. When B
                // comes, A is found and the two copies are linked both ways.
                if (Portal* partner = original->Other.Get()) {
                    if (auto it = portalCopies.find(partner); it != portalCopies.end()) {
                        mine->Other = engine::Ref<Portal>(it->second);
                        it->second->Other = engine::Ref<Portal>(mine);
                    }
                }
            }
        }
        DressBoard(Owner());
        g->SetPlaygroundMode(true);
        LightSource::SetDirty();
        co_return;
    }
    // From the menu: the level closes first (through the controller's queue, awaited, so the
    // close cannot take the sandbox pieces with it), then the last visit's pieces come back.
    g->LevelGameElements.clear();
    // The set-aside list is already empty here: on this path there is no level to return to, and
    // BackFromPlaygroundToLevel would find nothing to move.
    co_await g->CloseLevelQueued();
    co_await engine::Yield();
    // Two waits have passed and the component may have been destroyed; its members are used again
    // from here on.
    if (!self) co_return;
    if (!restoreTried_) {
        restoreTried_ = true;
        // Read only when no sandbox piece is alive, so stored pieces cannot double those of an
        // earlier visit. The result is dropped because a visit without a stored board simply
        // starts empty.
        if (Live(g->PlaygroundGameElements).empty()) (void)RestoreBoard();
    }
    // Also needed by pieces just restored: RestoreBoard does not make them movable, this call
    // does.
    UnhidePlaygroundGameElements();
    g->SetPlaygroundMode(true);
    LightSource::SetDirty();
    if (ElementsUpdated) ElementsUpdated();
}

engine::SceneObject& Playground::CopyPiece(const engine::SceneObject& piece) {
    engine::SceneObject* copy = nullptr;
    std::string code;
    try {
        code = LevelSerializer::GetItemCode(piece);
    } catch (const std::invalid_argument&) {
        code.clear();  // a piece of the scene without a catalogue code: cloned below
    }
    // Needs a live controller, which EnterPlaygroundMode has checked. A code that yields no piece
    // falls through to the clone below, so the caller gets a copy either way.
    if (!code.empty()) copy = Controller()->Serializer().InstantiateFromItemID(code, &Owner());
    if (!copy) copy = &engine::Instantiate(piece, &Owner());
    copy->SetName(piece.Name());
    copy->SetActive(true);
    // A piece rebuilt from its code starts with its template's pose, so pose and scale are carried
    // over here.
    copy->GetTransform().SetPositionAndRotation(piece.GetTransform().Position(), piece.GetTransform().Rotation());
    copy->GetTransform().SetLocalScale(piece.GetTransform().LocalScale());
    try {
        // The lookup throws for a piece of no known kind, the recolouring for an id out of range.
        // Both are caught per piece, so one odd piece does not stop the rest of the level from
        // being copied.
        if (std::optional<ColorID> colour = GetColorID(piece)) Solvane::ApplyColorChange(*colour, copy);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("sandbox: the copy of ") + piece.Name() + " keeps its template's colour: " + e.what());
    }
    return *copy;
}

void Playground::ExitPlaygroundMode() {
    ZanticAnalytics::Info("special.pg_exit");
    if (Game* g = Controller()) g->SetPlaygroundMode(false);
    DragableWithRuler::Clear();
    // Saved before hiding, so the writer gets the pieces as they stood in play, still active.
    SaveBoard();
    HidePlaygroundGameElements();
}

void Playground::BackFromPlaygroundToLevel() {
    Game* g = Controller();
    if (!g) return;
    // Hides the copies but does not destroy them, so the loop below can still read where the
    // player left each one.
    ExitPlaygroundMode();
    for (engine::SceneObject* piece : Live(g->LevelGameElements)) {
        engine::SceneObject* copy = CopyOf(piece);
        // A level piece whose copy was trashed has no place to start from: it is not tweened and
        // reappears where it stood.
        if (!copy) continue;
        const engine::Vec3 fromPos = copy->GetTransform().Position(), toPos = piece->GetTransform().Position();
        const engine::Quat fromRot = copy->GetTransform().Rotation(), toRot = piece->GetTransform().Rotation();
        engine::Ref<engine::SceneObject> ref(piece);
        // The target pose was read above, before this line overwrites it with the copy's.
        piece->GetTransform().SetPositionAndRotation(fromPos, fromRot);
        // The lambda blends by the eased t: a piece going from x = 2 back to x = 6 is at 4 when t
        // is 0.5. If the piece is destroyed on the way, the weak reference is empty and the step
        // is skipped. The light is marked at each step because the moving piece changes the beams.
        engine::Tweens::Float(0, 1, BackToLevelDuration, [ref, fromPos, toPos, fromRot, toRot](float t) {
            engine::SceneObject* o = ref.Get();
            if (!o) return;
            o->GetTransform().SetPositionAndRotation(fromPos + (toPos - fromPos) * t, engine::Slerp(fromRot, toRot, t));
            LightSource::SetDirty();
        }).SetEase(engine::Ease::InOutCubic);
    }
    // Must come before the level pieces are unhidden; active again, they would count as board
    // pieces and be destroyed too.
    DestroyAciveGameElements();
    UnhideLevelGameElements();
    LightSource::SetDirty();
}

engine::Task<void> Playground::EditCurrentLevel() {
    ZanticAnalytics::Info("special.pg_edit_lvl");
    co_await EnterPlaygroundMode(true);
}

// ---------------------------------------------------------------------------------------------
// Pieces
// ---------------------------------------------------------------------------------------------

engine::Task<engine::SceneObject*> Playground::PGCreatePlaygroundElement(const PlaygroundItem& item) {
    // `item` is held by reference and last read before the wait for a colour, so it has to live at
    // least until then.
    Game* g = Controller();
    if (!g) co_return nullptr;
    // The board's bound: a shared board holding more would not read back.
    if (g->GetAllGameElements(true).size() >= kMaxPieces) {
        // With 199 pieces the add goes on and makes 200; with 200 it stops here, before anything
        // is created or a serial is used up.
        engine::Log::Warning("sandbox: the board holds " + std::to_string(kMaxPieces) + " pieces; nothing added");
        engine::NativeAlert::Show("Sandbox", "The board is full. Remove an element to add another one.");
        co_return nullptr;
    }
    const std::string group = item.Parent ? item.Parent->Name : std::string();
    ZanticAnalytics::Info("special.pg_elm_add", {{"group", group}, {"item", item.Name}, {"name", group + "_" + item.Name}});
    engine::SceneObject* piece = g->Serializer().InstantiateFromItemID(item.Template, &Owner());
    if (!piece) {
        engine::Log::Error("sandbox: no piece template for '" + item.Template + "'");
        co_return nullptr;
    }
    DressBoard(Owner());
    // The serial keeps the names of added pieces apart and is read back by SerialOfName after a
    // restore. With serialId_ at 12, "orb" becomes "12-orb" and the next piece gets 13.
    piece->SetName(std::to_string(serialId_) + "-" + piece->Name());
    ++serialId_;
    ChoosesPositionForNewPGItem(*piece);
    engine::Ref<engine::SceneObject> ref(piece);
    engine::Ref<Playground> self(this);
    // While the colour is being picked, the piece already stands on the board but is not yet in
    // the sandbox list. If it is destroyed meanwhile, the add yields null; closing without a
    // choice leaves the template's colour.
    if (piece->GetComponentInChildren<Orb>(true) && PickColor) {
        std::optional<int> colour = co_await PickColor();
        if (!self || !ref) co_return nullptr;
        if (colour) ApplyColorChange(static_cast<ColorID>(*colour), piece);
    }
    // Where the piece landed, on its own: the effect outlives a piece trashed at once.
    if (engine::SceneObject* effect = PGNewItemEffect.Get())
        engine::Instantiate(*effect, piece->GetTransform().Position(), engine::Quat::Identity()).SetActive(true);
    // The controller is fetched again because it may have gone during the wait. The piece is
    // listed before Finish, whose ElementsUpdated callback may look at the list.
    if (Game* again = Controller()) again->PlaygroundGameElements.emplace_back(piece);
    Finish(*piece);
    co_return piece;
}

void Playground::Finish(engine::SceneObject& piece) {
    MakeMovable(piece);
    LightSource::SetDirty();
    if (ElementsUpdated) ElementsUpdated();
}

engine::Task<engine::SceneObject*> Playground::AddByCode(std::string itemCode) {
    const PlaygroundItem* item = nullptr;
    try {
        // An error from the catalogue is logged and then treated like an unknown code, so a script
        // gets null and no exception.
        item = PlaygroundCatalogue::Shipped().FindByTemplate(itemCode);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("sandbox: ") + e.what());
    }
    if (!item) {
        engine::Log::Warning("sandbox: '" + itemCode + "' is not in the catalogue");
        co_return nullptr;
    }
    co_return co_await PGCreatePlaygroundElement(*item);
}

void Playground::ChoosesPositionForNewPGItem(engine::SceneObject& go) {
    Game* g = Controller();
    if (!g) return;
    std::vector<engine::Vec3> positions;
    // The new piece is already on the board and its own position is counted. That is how
    // ChooseFreePlace knows an otherwise empty board: a single position gives no place, and the
    // piece stays put.
    for (engine::SceneObject* piece : g->GetAllGameElements(true)) positions.push_back(piece->GetTransform().Position());
    // The default grid step applies: a winning candidate of (10, -20) becomes (1.7, -3.4) in world
    // units.
    std::optional<engine::Vec3> place =
        ChooseFreePlace(positions, [this](int lo, int hi) { return Draw(lo, hi); });
    if (place) go.GetTransform().SetPosition(*place);
}

engine::Task<void> Playground::PGTrash(engine::SceneObject* go) {
    if (!go) {
        if (DragableWithRuler* selected = DragableWithRuler::lastSelected.Get()) go = &selected->Owner();
    }
    if (!go) co_return;
    ZanticAnalytics::Info("special.pg_elm_remove");
    LightSource::SetDirty();
    engine::Ref<engine::SceneObject> ref(go);
    engine::Ref<Playground> self(this);
    if (Portal* portal = go->GetComponentInChildren<Portal>(true)) {
        if (Portal* partner = portal->Other.Get()) {
            // Both links are cut before the call below. With a link left, the partner would find
            // this portal again and trash it in turn, without end.
            partner->Other = engine::Ref<Portal>();
            portal->Other = engine::Ref<Portal>();
            engine::Task<void> pair = PGTrash(&partner->Owner());
            (void)pair;  // the pair leaves together; nobody waits for the partner
        }
    }
    // Sweeps out dead references as well. The piece leaves the list before the wait below, so a
    // save or a hide in that frame no longer includes it.
    if (Game* g = Controller()) std::erase_if(g->PlaygroundGameElements, [go](const auto& r) { return r.Get() == go || !r; });
    std::vector<LightSource*> sources = go->GetComponentsInChildren<LightSource>(true);
    if (!sources.empty()) {
        // The beams go one frame before the piece.
        for (LightSource* s : sources) s->Active = false;
        co_await engine::Yield();
        // The frame in between may have taken the piece or the sandbox with it, and then `go` must
        // not be touched.
        if (!self || !ref) co_return;
    }
    // The selection is dropped while its owner still exists, and only if that owner is this very
    // piece; another selected piece keeps its selection for now.
    if (DragableWithRuler::lastSelected.Get() && &DragableWithRuler::lastSelected.Get()->Owner() == go)
        DragableWithRuler::Clear();
    // Destroyed at once, so the light is marked for a board that no longer has the piece.
    engine::DestroyImmediate(go);
    LightSource::SetDirty();
    std::vector<engine::SceneObject*> left = Pieces();
    // The selection passes to the last piece still listed: after c is trashed from a, b, c it is
    // b. With none left, nothing is selected here.
    if (!left.empty()) {
        if (DragableWithRuler* d = DragableOf(*left.back())) {
            DragableWithRuler::lastSelected = engine::Ref<DragableWithRuler>(d);
            if (IPieceRuler* ruler = d->GetRuler()) ruler->Show();
        }
    }
    if (ElementsUpdated) ElementsUpdated();
}

// The qualified name reaches the free function; unqualified, the member would call itself.
void Playground::ApplyColorChange(ColorID colorId, engine::SceneObject* target) { Solvane::ApplyColorChange(colorId, target); }

// ---------------------------------------------------------------------------------------------
// The two lists
// ---------------------------------------------------------------------------------------------

void Playground::HideLevelGameElements() {
    if (Game* g = Controller()) Hide(g->LevelGameElements);
}

void Playground::HidePlaygroundGameElements() {
    if (Game* g = Controller()) Hide(g->PlaygroundGameElements);
}

void Playground::UnhideLevelGameElements() {
    Game* g = Controller();
    if (!g) return;
    for (engine::SceneObject* o : Live(g->LevelGameElements)) {
        o->SetActive(true);
        // A level piece returns to its own IsInteractive, so one that is fixed in the level stays
        // fixed, while sandbox pieces are all made movable.
        if (DragableWithRuler* d = DragableOf(*o)) d->SetInteractiveNow(d->IsInteractive);
    }
}

void Playground::UnhidePlaygroundGameElements() {
    for (engine::SceneObject* o : Pieces()) {
        o->SetActive(true);
        MakeMovable(*o);
    }
}

void Playground::DestroyPlaygroundGameElements() {
    Game* g = Controller();
    if (!g) return;
    // Live returns a vector of its own, so destroying pieces inside the loop does not disturb it.
    // The references are dead afterwards and are cleared in one go.
    for (engine::SceneObject* o : Live(g->PlaygroundGameElements)) engine::DestroyImmediate(o);
    g->PlaygroundGameElements.clear();
}

void Playground::DestroyLevelGameElements() {
    Game* g = Controller();
    if (!g) return;
    for (engine::SceneObject* o : Live(g->LevelGameElements)) engine::DestroyImmediate(o);
    g->LevelGameElements.clear();
}

void Playground::DestroyAciveGameElements(const std::vector<engine::SceneObject*>& exceptList) {
    Game* g = Controller();
    if (!g) return;
    // The controller's lists are not cleared here; entries of destroyed pieces become dead
    // references, which Live skips.
    for (engine::SceneObject* piece : g->GetAllGameElements(true))
        if (std::find(exceptList.begin(), exceptList.end(), piece) == exceptList.end()) engine::DestroyImmediate(piece);
}

std::vector<engine::SceneObject*> Playground::Pieces() const {
    Game* g = Controller();
    return g ? Live(g->PlaygroundGameElements) : std::vector<engine::SceneObject*>{};
}

engine::SceneObject* Playground::CopyOf(const engine::SceneObject* levelPiece) const {
    // Null means either that the piece was not copied on the last copying entry or that its copy
    // has since been destroyed. The pointer serves only as a key and is not followed.
    auto it = levelToCopy_.find(levelPiece);
    return it == levelToCopy_.end() ? nullptr : it->second.Get();
}

// ---------------------------------------------------------------------------------------------
// The stored board
// ---------------------------------------------------------------------------------------------

void Playground::SaveBoard() {
    std::vector<engine::SceneObject*> pieces = Pieces();
    try {
        // Removing the file matters: otherwise a board the player had emptied would come back in
        // the next run.
        if (pieces.empty()) {
            Zantic::Zanlib::StorageUtils::DeleteObjectSync(kStoredBoardFile);
            return;
        }
        // The text is complete before the save call begins, so an exception from the writer cannot
        // leave a half-written file.
        Zantic::Zanlib::StorageUtils::SaveStringSync(StoreSerializer().SerializeCurrentLevel(pieces, nullptr), kStoredBoardFile);
    } catch (const std::exception& e) {
        // A piece the writer cannot take (a piece of no known kind): the stored board stays as it was.
        engine::Log::Warning(std::string("sandbox: the board is not stored: ") + e.what());
    }
}

bool Playground::RestoreBoard() {
    Game* g = Controller();
    if (!g) return false;
    try {
        std::optional<std::string> text = Zantic::Zanlib::StorageUtils::LoadStringSync(kStoredBoardFile);
        if (!text) return false;
        LevelData data = ParseLevelFile(*text, false);
        // Checked on the parsed data, before any piece is built: 200 items pass, 201 throw and end
        // in the catch below.
        if (data.items.size() > kMaxPieces) throw LevelFileError("the stored sandbox holds more than 200 pieces");
        std::vector<engine::SceneObject*> pieces = StoreSerializer().Deserialize(std::move(data), &Owner(), false, false);
        DressBoard(Owner());
        for (engine::SceneObject* piece : pieces) {
            g->PlaygroundGameElements.emplace_back(piece);
            // New serials continue after the highest one restored. Starting at 0, "12-orb" raises
            // serialId_ to 13 and a later "7-wall" leaves it there; a name without a serial gives
            // -1 + 1 = 0 and changes nothing.
            serialId_ = std::max(serialId_, SerialOfName(piece->Name()) + 1);
        }
        engine::Log::Info("sandbox: the stored board came back (" + std::to_string(pieces.size()) + " pieces)");
        return true;
    } catch (const std::exception& e) {
        // A damaged file: reported, and the sandbox starts empty (the file stays for a look).
        engine::Log::Warning(std::string("sandbox: the stored board does not read: ") + e.what());
        ZanticAnalytics::Exception("sandbox.restore", e);
        return false;
    }
}

} // namespace Solvane
