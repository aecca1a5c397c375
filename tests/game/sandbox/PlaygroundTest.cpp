// The sandbox over the real game scene: entering from the menu and from a level, adding pieces
// from the catalogue at free places, colouring, trashing, the way back, the board's bound and
// the stored board.
#include "tests/game/flow/FlowFixture.h"

#include "game/board/DragableWithRuler.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightSource.h"
#include "game/board/Lines2.h"
#include "game/look/Orb.h"
#include "game/look/ParticleEffect.h"
#include "game/sandbox/FreePlace.h"
#include "game/sandbox/NewPieceEffect.h"
#include "game/sandbox/PieceColors.h"
#include "game/sandbox/Playground.h"
#include "game/sandbox/PlaygroundItems.h"

#include "engine/input/Selectable.h"

#include <cmath>

namespace sandboxtest {

namespace fs = std::filesystem;
using Solvane::ColorID;
using Solvane::Playground;

// Drives the sandbox inside the test process, on the fixture's running game. The sandbox's calls
// return tasks, so the helpers await them and step frames before a test looks at the result.
// Pieces can be destroyed during a test, which is why several tests hold them through engine::Ref
// instead of a raw pointer.
class PlaygroundTest : public flowtest::FlowFixture {
protected:
    Playground& Sandbox() { return Playground::Ensure(); }
    // A failed ASSERT here leaves this helper but not the calling test, which then goes on without
    // the sandbox. With copy left false the board starts without the level's pieces.
    void Enter(bool copy = false) {
        auto t = Sandbox().EnterPlaygroundMode(copy);
        ASSERT_TRUE(Await(t));
        Step(2);
    }
    // Null comes back both when the task did not complete and when it completed without a piece;
    // the first case is also recorded as a failure. Checking for completion first keeps Result()
    // from being asked of an unfinished task.
    engine::SceneObject* Add(const std::string& code) {
        auto t = Sandbox().AddByCode(code);
        EXPECT_TRUE(Await(t));
        return t.IsCompleted() ? t.Result() : nullptr;
    }
    // A reference to a destroyed piece stays in the list and reads as null, so the list's size can
    // be larger than the number of pieces left.
    static int Live(const std::vector<engine::Ref<engine::SceneObject>>& list) {
        int n = 0;
        for (const auto& r : list) n += r.Get() != nullptr;
        return n;
    }
};

TEST_F(PlaygroundTest, EnteringFromTheMenuClosesTheLevelAndShowsAnEmptyBoard) {
    ASSERT_FALSE(Game().GetAllGameElements(true).empty()) << "the first level has pieces";
    Enter();
    EXPECT_TRUE(Game().PlaygroundMode());
    EXPECT_TRUE(Game().IsInteractive());
    EXPECT_TRUE(Game().GetAllGameElements(true).empty()) << "the level closed";
    EXPECT_FALSE(Game().MidLevel());
    // A second entry changes nothing beyond interactivity.
    engine::SceneObject* piece = Add("mirror");
    ASSERT_NE(piece, nullptr);
    // Interactivity is switched off by hand so that the second entry has something to restore. The
    // count of one afterwards shows that this entry neither emptied the board nor added to it.
    Game().SetInteractive(false);
    Enter();
    EXPECT_TRUE(Game().IsInteractive());
    EXPECT_EQ(Game().GetAllGameElements(true).size(), 1u);
}

TEST_F(PlaygroundTest, PiecesGetSerialNamesAndFreePlaces) {
    Enter();
    // A fixed seed makes the drawn places the same in each run of this test.
    Sandbox().draw = Solvane::SeededDraw(3);
    engine::SceneObject* first = Add("glass_rectangle");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "0-glass_rectangle");
    const engine::Vec3 p0 = first->GetTransform().Position();
    EXPECT_FLOAT_EQ(p0.x, 0) << "the first piece stays where its template puts it";
    EXPECT_FLOAT_EQ(p0.y, 0);
    std::vector<engine::Vec3> places{p0};
    for (int i = 1; i < 6; ++i) {
        // Odd turns add a mirror and even ones a wall, so the serial number is seen to run on
        // across different kinds of piece instead of counting per kind.
        engine::SceneObject* piece = Add(i % 2 ? "mirror" : "wall");
        ASSERT_NE(piece, nullptr);
        // The serial is the text before the first dash: the piece added at i = 3 is named 3-mirror
        // and gives 3.
        EXPECT_EQ(piece->Name().substr(0, piece->Name().find('-')), std::to_string(i));
        const engine::Vec3 p = piece->GetTransform().Position();
        // Dividing by the grid unit turns a world position into grid steps. The quotient may miss
        // a whole number slightly through float rounding, so it is compared with a tolerance, and
        // rounded before the range checks below.
        const float gx = p.x / Solvane::kSandboxGridUnit, gy = p.y / Solvane::kSandboxGridUnit;
        EXPECT_NEAR(gx, std::round(gx), 1e-3) << "on the grid";
        // The draws exclude their upper bound: x comes from -20 up to 19 and y from -30 up to 29.
        EXPECT_GE(std::round(gx), -20);
        EXPECT_LE(std::round(gx), 19);
        EXPECT_GE(std::round(gy), -30);
        EXPECT_LE(std::round(gy), 29);
        // The placement search makes a taken place expensive but does not forbid it, so this holds
        // for the seed used here. Changing the seed or the number of pieces can change the
        // outcome.
        for (const engine::Vec3& q : places) EXPECT_FALSE(p.x == q.x && p.y == q.y) << "two pieces on one place";
        places.push_back(p);
        auto* d = piece->GetComponentInChildren<Solvane::DragableWithRuler>(true);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->IsInteractiveNow()) << "sandbox pieces move, whatever the template says";
        EXPECT_NE(piece->GetComponent<engine::input::Selectable>(), nullptr) << piece->Name() << " cannot be touched";
    }
    EXPECT_EQ(Live(Game().PlaygroundGameElements), 6);
    // An unknown code gives null and leaves the count at 6, so a failed add leaves no half-made
    // piece in the list.
    EXPECT_EQ(Add("no_such_piece"), nullptr);
    EXPECT_EQ(Live(Game().PlaygroundGameElements), 6);
}

TEST_F(PlaygroundTest, ColourApplyAndReadBack) {
    Enter();
    struct Case {
        const char* code;
        ColorID colour;
    } cases[] = {
        {"light_source", ColorID::Blue}, {"light_source", ColorID::White}, {"orb", ColorID::Green},
        {"orb", ColorID::White}, {"filter", ColorID::Red}, {"semi_mirror", ColorID::Yellow},
    };
    for (const Case& c : cases) {
        engine::SceneObject* piece = Add(c.code);
        ASSERT_NE(piece, nullptr) << c.code;
        // The mark is shared by all light sources and adding a piece may already have set it.
        // Clearing it here means that the check below sees the colour change alone.
        Solvane::LightSource::ResetDirty();
        Sandbox().ApplyColorChange(c.colour, piece);
        EXPECT_TRUE(Solvane::LightSource::IsDirty()) << c.code;
        auto read = Solvane::PieceColorID(*piece);
        ASSERT_TRUE(read) << c.code;
        EXPECT_EQ(*read, c.colour) << c.code;
    }
    // The orb shows its new colour; a wall takes none and reads none.
    engine::SceneObject* orb = Add("orb");
    Sandbox().ApplyColorChange(ColorID::Blue, orb);
    auto* o = orb->GetComponentInChildren<Solvane::Orb>(true);
    ASSERT_NE(o, nullptr);
    // The orb's collector holds a colour field of its own; it is checked directly so that this
    // does not rest on PieceColorID alone.
    EXPECT_EQ(static_cast<int>(o->Collector()->ColorIDField), static_cast<int>(ColorID::Blue));
    engine::SceneObject* wall = Add("wall");
    EXPECT_FALSE(Solvane::PieceColorID(*wall).has_value());
    // Out of range: refused, after the light was marked.
    Solvane::LightSource::ResetDirty();
    // The value 9 lies outside the palette. The exception comes after the light is marked but
    // before the piece changes: the orb still reads Blue further down.
    EXPECT_THROW(Sandbox().ApplyColorChange(static_cast<ColorID>(9), orb), std::out_of_range);
    EXPECT_TRUE(Solvane::LightSource::IsDirty());
    // No target and nothing selected: nothing happens, not even the mark.
    Solvane::DragableWithRuler::Clear();
    // With the selection cleared, a null target has nothing to fall back on. The mark is reset as
    // well, so that a call that does nothing can be told from one that marks the light.
    Solvane::LightSource::ResetDirty();
    Sandbox().ApplyColorChange(ColorID::Red, nullptr);
    EXPECT_FALSE(Solvane::LightSource::IsDirty());
    EXPECT_EQ(*Solvane::PieceColorID(*orb), ColorID::Blue);
    // The selected piece is the target.
    orb->GetComponentInChildren<Solvane::DragableWithRuler>(true)->OnSelect();
    // Selecting the orb through its draggable makes it the fallback target, so the same null call
    // that did nothing above now recolours it.
    Sandbox().ApplyColorChange(ColorID::Red, nullptr);
    EXPECT_EQ(*Solvane::PieceColorID(*orb), ColorID::Red);
}

TEST_F(PlaygroundTest, TrashSelectsTheLastPieceAndTakesTheBeamFirst) {
    Enter();
    engine::SceneObject* mirror = Add("mirror");
    engine::SceneObject* source = Add("light_source");
    ASSERT_TRUE(mirror && source);
    Step(3);
    auto* light = source->GetComponentInChildren<Solvane::LightSource>(true);
    ASSERT_TRUE(light->Active);
    // Once the piece is destroyed the raw pointer dangles; this reference turns null instead and
    // can still be asked.
    engine::Ref<engine::SceneObject> sourceRef(source);
    // The call runs up to its first wait before it returns. The two checks that follow look at
    // that in-between state, beam off and piece still there, so they must come before the Await.
    auto trash = Sandbox().PGTrash(source);
    EXPECT_FALSE(light->Active) << "the beam is switched off first";
    EXPECT_TRUE(sourceRef.Get()) << "the piece stays for a frame";
    ASSERT_TRUE(Await(trash));
    EXPECT_FALSE(sourceRef.Get());
    ASSERT_NE(Solvane::DragableWithRuler::lastSelected.Get(), nullptr);
    // The source was added last, so with it gone the mirror is the last piece on the board and
    // takes over the selection.
    EXPECT_EQ(&Solvane::DragableWithRuler::lastSelected.Get()->Owner(), mirror) << "the last piece left is selected";
    // The selected piece by default; then nothing is left and nothing selected.
    auto again = Sandbox().PGTrash(nullptr);
    // The null target resolves to the mirror, which the first trashing left selected. Removing it
    // empties the board, so there is no piece to select next and the selection ends up null.
    ASSERT_TRUE(Await(again));
    EXPECT_TRUE(Sandbox().Pieces().empty());
    EXPECT_EQ(Solvane::DragableWithRuler::lastSelected.Get(), nullptr);
    // Nothing selected, no piece given: nothing happens.
    auto none = Sandbox().PGTrash(nullptr);
    EXPECT_TRUE(Await(none));
}

TEST_F(PlaygroundTest, EditingALevelCopiesItsPiecesAndTheWayBackTweensThem) {
    std::vector<engine::SceneObject*> level = Game().GetAllGameElements(true);
    ASSERT_FALSE(level.empty());
    // The home positions are noted before the edit, since they are what the tween must return the
    // pieces to.
    std::vector<engine::Vec3> homes;
    for (auto* p : level) homes.push_back(p->GetTransform().Position());
    auto edit = Sandbox().EditCurrentLevel();
    ASSERT_TRUE(Await(edit));
    ASSERT_FALSE(edit.IsFaulted()) << engine::DescribeException(edit.Exception());
    EXPECT_TRUE(Game().PlaygroundMode());
    EXPECT_TRUE(Game().MidLevel());
    for (auto* p : level) {
        EXPECT_FALSE(p->ActiveSelf()) << "level pieces are set aside";
        engine::SceneObject* copy = Sandbox().CopyOf(p);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->ActiveSelf());
        EXPECT_FLOAT_EQ(copy->GetTransform().Position().x, p->GetTransform().Position().x);
    }
    // Move a copy, add a piece, go back.
    engine::SceneObject* moved = Sandbox().CopyOf(level.front());
    // Moving one copy gives its original some way to travel. The movement check further down needs
    // a first piece whose home is not at x = 3.
    moved->GetTransform().SetPosition({3, 3, 0});
    engine::Ref<engine::SceneObject> extra(Add("pin"));
    // No frame is stepped between this call and the checks below, so they see the switch itself:
    // mode off, copies hidden, originals shown at the copies' places with the tween still to run.
    Sandbox().BackFromPlaygroundToLevel();
    EXPECT_FALSE(Game().PlaygroundMode());
    EXPECT_FALSE(extra.Get() && extra.Get()->ActiveSelf()) << "sandbox pieces are hidden";
    EXPECT_FALSE(moved->ActiveSelf());
    EXPECT_TRUE(level.front()->ActiveSelf());
    EXPECT_NEAR(level.front()->GetTransform().Position().x, 3, 1e-4) << "the way back starts at the copy";
    // After 30 frames the piece must have left x = 3, which rules out a piece that stays put. The
    // 40 frames after that, 70 in all, are enough for the tween to finish.
    Step(30);
    const float mid = level.front()->GetTransform().Position().x;
    EXPECT_GT(std::fabs(mid - 3), 1e-3);
    Step(40);
    for (size_t i = 0; i < level.size(); ++i) {
        EXPECT_NEAR(level[i]->GetTransform().Position().x, homes[i].x, 1e-4);
        EXPECT_NEAR(level[i]->GetTransform().Position().y, homes[i].y, 1e-4);
    }
}

TEST_F(PlaygroundTest, LinkedPortalCopiesLinkToEachOther) {
    Enter();
    engine::SceneObject* a = Add("portal_a");
    engine::SceneObject* b = Add("portal_b");
    auto* pa = a->GetComponentInChildren<Solvane::Portal>(true);
    auto* pb = b->GetComponentInChildren<Solvane::Portal>(true);
    // The pair is linked by hand in both directions, because the test needs to know exactly which
    // portal each one refers to.
    pa->Other = engine::Ref<Solvane::Portal>(pb);
    pb->Other = engine::Ref<Solvane::Portal>(pa);
    // The two portals become the "level" of an edit: leave, then edit this board.
    Sandbox().ExitPlaygroundMode();
    // Leaving the sandbox hides the pieces, so they are shown again and then dropped from the
    // sandbox's list. After that the edit finds them as pieces of the level and copies them.
    Sandbox().UnhidePlaygroundGameElements();
    Game().PlaygroundGameElements.clear();
    auto edit = Sandbox().EditCurrentLevel();
    ASSERT_TRUE(Await(edit));
    auto* ca = Sandbox().CopyOf(a)->GetComponentInChildren<Solvane::Portal>(true);
    auto* cb = Sandbox().CopyOf(b)->GetComponentInChildren<Solvane::Portal>(true);
    // Copying the field as it stands would leave each copy pointing at an original. The links have
    // to be turned over to the copies, or trashing a copy would reach into the level.
    EXPECT_EQ(ca->Other.Get(), cb);
    EXPECT_EQ(cb->Other.Get(), ca);
    // Trashing one takes its partner along.
    auto trash = Sandbox().PGTrash(&ca->Owner());
    ASSERT_TRUE(Await(trash));
    // The extra frames give the partner time to go as well before the board is checked.
    Step(2);
    EXPECT_TRUE(Sandbox().Pieces().empty());
    EXPECT_EQ(pa->Other.Get(), pb) << "the level's own pair is untouched";
}

TEST_F(PlaygroundTest, LoadingALevelLeavesTheSandboxAndKeepsItsPieces) {
    Enter();
    // The reference shows whether the level load destroyed the piece or just hid it, which a raw
    // pointer could not tell.
    engine::Ref<engine::SceneObject> piece(Add("mirror"));
    auto load = Game().LoadLevelAsync(1, *Zantic::Zanlib::LevelMapManager::Instance->TryGetLevelSetByNum(1), true);
    ASSERT_TRUE(Await(load));
    EXPECT_FALSE(Game().PlaygroundMode());
    ASSERT_TRUE(piece.Get()) << "the level load did not take the sandbox piece";
    EXPECT_FALSE(piece.Get()->ActiveSelf());
    Enter();
    EXPECT_TRUE(piece.Get()->ActiveSelf()) << "the next visit finds it again";
}

TEST_F(PlaygroundTest, AFullBoardRefusesMorePieces) {
    Enter();
    for (size_t i = 0; i < Playground::kMaxPieces; ++i) {
        // The board is filled through the serializer and the list directly, which skips the
        // placement search and the naming in AddByCode. The one call that goes through AddByCode
        // is then the one that must be refused.
        engine::SceneObject& pin = *Game().Serializer().InstantiateFromItemID("pin", &Sandbox().Owner());
        Game().PlaygroundGameElements.emplace_back(&pin);
    }
    // The list of shown alerts keeps growing, so the count is taken beforehand and compared with
    // one more.
    const size_t alerts = engine::NativeAlert::Shown().size();
    EXPECT_EQ(Add("mirror"), nullptr);
    ASSERT_EQ(engine::NativeAlert::Shown().size(), alerts + 1);
    EXPECT_EQ(engine::NativeAlert::Shown().back().title, "Sandbox");
    EXPECT_EQ(Game().GetAllGameElements(true).size(), Playground::kMaxPieces);
}

TEST_F(PlaygroundTest, TheBoardIsStoredAndComesBack) {
    Enter();
    engine::SceneObject* orb = Add("orb");
    Sandbox().ApplyColorChange(ColorID::Green, orb);
    engine::SceneObject* mirror = Add("mirror");
    mirror->GetTransform().SetPosition({1.5f, -2, 0});
    Sandbox().ExitPlaygroundMode();
    const fs::path stored = dir_.Path() / "data" / (std::string(Playground::kStoredBoardFile) + ".json");
    ASSERT_TRUE(fs::exists(stored));
    // A later run starts with no pieces and reads the file again.
    Sandbox().DestroyPlaygroundGameElements();
    // Destroying the pieces first means that what is on the board afterwards can have come from
    // the file alone. Order, names, colour and position are then compared with what was stored.
    ASSERT_TRUE(Sandbox().RestoreBoard());
    std::vector<engine::SceneObject*> back = Sandbox().Pieces();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->Name(), "0-orb");
    EXPECT_EQ(*Solvane::PieceColorID(*back[0]), ColorID::Green);
    EXPECT_EQ(back[1]->Name(), "1-mirror");
    EXPECT_FLOAT_EQ(back[1]->GetTransform().Position().x, 1.5f);
    EXPECT_FLOAT_EQ(back[1]->GetTransform().Position().y, -2);
    // The restored names use the serials 0 and 1. A counter starting again at 0 would give the
    // next mirror a name like one already on the board.
    EXPECT_GE(Sandbox().SerialId(), 2) << "new pieces do not take the restored names";
    // A damaged file is reported and the sandbox stays empty.
    Sandbox().DestroyPlaygroundGameElements();
    // Opening the stream empties the old file, and it closes at the end of the statement, so
    // RestoreBoard reads just the broken text.
    std::ofstream(stored) << "{not json";
    EXPECT_FALSE(Sandbox().RestoreBoard());
    EXPECT_TRUE(Sandbox().Pieces().empty());
}

TEST_F(PlaygroundTest, ANewPieceSparklesWhereItLandsAndTheSparkleLeavesByItself) {
    Enter();
    Sandbox().draw = Solvane::SeededDraw(5);
    // A first piece stays at its template's place, where a sparkle put at the wrong spot would go
    // unnoticed. It is added just to make the second piece take a drawn place.
    ASSERT_NE(Add("mirror"), nullptr);
    Step(240);  // the first piece's sparkle is over
    ASSERT_TRUE(engine::FindObjectsOfType<Solvane::NewPieceSparkle>().empty()) << "a sparkle stayed on";
    engine::SceneObject* piece = Add("wall");
    ASSERT_NE(piece, nullptr);
    // Without the argument true the search leaves out inactive objects, and so the scene's sparkle
    // template too. The count covers made sparkles alone.
    const std::vector<Solvane::NewPieceSparkle*> made = engine::FindObjectsOfType<Solvane::NewPieceSparkle>();
    ASSERT_EQ(made.size(), 1u) << "one sparkle per new piece";
    engine::SceneObject& sparkle = made[0]->Owner();
    const engine::Vec3 at = piece->GetTransform().Position(), seen = sparkle.GetTransform().Position();
    EXPECT_GT(std::hypot(at.x, at.y), 0.1f) << "the test needs a piece away from the template's place";
    // Both coordinates must match the piece's final place, so the sparkle has to be positioned
    // after the placement search has moved the piece.
    EXPECT_FLOAT_EQ(seen.x, at.x);
    EXPECT_FLOAT_EQ(seen.y, at.y);
    EXPECT_FALSE(sparkle.IsChildOf(*piece)) << "the sparkle must not go with the piece";
    Step(1);
    auto* fx = sparkle.GetComponentInChildren<Solvane::ParticleEffect>(true);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(static_cast<int>(fx->ParticleCount()), made[0]->Count) << "the burst";
    // Trashing the piece at once leaves the sparkle to finish; then it removes itself.
    auto trash = Sandbox().PGTrash(piece);
    ASSERT_TRUE(Await(trash));
    EXPECT_EQ(engine::FindObjectsOfType<Solvane::NewPieceSparkle>().size(), 1u);
    Step(120);
    EXPECT_TRUE(engine::FindObjectsOfType<Solvane::NewPieceSparkle>().empty());
}

TEST_F(PlaygroundTest, WithoutAnEffectSetNoneIsMade) {
    Enter();
    // An empty template reference must be accepted by the adding code, not treated as an error:
    // the pieces below still have to appear.
    Sandbox().PGNewItemEffect = {};
    for (const char* code : {"mirror", "light_source", "wall"}) {
        ASSERT_NE(Add(code), nullptr) << code;
        // With true the search takes in inactive objects, so the template itself counts as one;
        // two would mean that a sparkle had been made.
        EXPECT_EQ(engine::FindObjectsOfType<Solvane::NewPieceSparkle>(true).size(), 1u) << "only the scene's template: " << code;
    }
}

} // namespace sandboxtest
