// The sandbox's screens over the started game: the chooser's rows and tiles, a tile's live preview
// drawn offscreen inside the tile, a tile adding its piece, the colour ring answering a tap, and
// the HUD's sandbox buttons.
#include "tests/game/screens/ScreensFixture.h"
#include "tests/window/SandboxWindowPoints.h"

#include "game/board/Colors.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/LightSource.h"
#include "game/look/LevelView.h"
#include "game/look/Lines2Renderer.h"
#include "game/sandbox/PieceColors.h"
#include "game/sandbox/Playground.h"
#include "game/sandbox/PlaygroundItems.h"
#include "game/screens/ColorPicker.h"
#include "game/screens/GameHud.h"
#include "game/screens/PGItemChooser.h"
#include "game/screens/RVNoAdsCanvas.h"

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIRenderer.h"

#include <cstdlib>
#include <filesystem>
#include <array>
#include <numbers>

namespace sandboxtest {

using Solvane::Playground;

// Each test starts inside the sandbox, with the game's real screens up. Taps are sent at the
// centres of controls found by name, frames are stepped so that the handlers run, and the outcome
// is read from the panels shown, the board's pieces or the pixels of an offscreen frame.
class SandboxScreensTest : public screenstest::ScreensFixture {
protected:
    void Configure(Solvane::Config& conf) override {
        conf.ui3 = "new";
        conf.intro = false;
        conf.privacy_system = false;
        conf.playground = true;
    }
    void SetUp() override {
        ScreensFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the lines below would go on with a game that did not start.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); })) << "no level";
        ASSERT_TRUE(PumpUntil([&] { return !UI().LogoPlays(); }, 120)) << "the logo over the start never ended";
        Game().UnlockSandbox();
        auto entered = UI().SandboxClickedFromNewLevelSets();
        // Both conditions are awaited: the click's task must be done and the game must have
        // switched mode before a test may begin.
        ASSERT_TRUE(PumpUntil([&] { return entered.IsCompleted() && Game().PlaygroundMode(); }));
        Step(3);
    }
    engine::SceneObject& Panel(const char* name) { return *UI().Panel(name); }
    Solvane::PlaygroundItemChooserCanvas& Chooser() {
        return *Panel("PGItemChooserCanvas").GetComponent<Solvane::PlaygroundItemChooserCanvas>();
    }
    // Finds a tile by its catalogue name and passes over tiles without an item. Null means that no
    // row offers it; several callers dereference the result at once, so the names they use must be
    // in the offered catalogue.
    Solvane::PGItemUI* Tile(const std::string& name) {
        for (auto* row : Chooser().Rows())
            for (auto* tile : row->Tiles())
                if (tile->PGItem && tile->PGItem->Name == name) return tile;
        return nullptr;
    }
    // The centre is worked out from the layout as it is at the call, in interface coordinates with
    // y pointing up. A panel has to be open and laid out first.
    static engine::Vec2 CentreOf(const engine::SceneObject& o) { return engine::ui::RectOf(o)->Resolve().WorldBounds().Center(); }
    void Tap(engine::Vec2 at, int frames = 3) {
        engine::ui::UIInput::Tap(at);
        Step(frames);
    }
    void OpenChooser() {
        UI().PlaygroundItemChooserOpen();
        // The previews finish themselves: glass once meshed, beams once traced.
        ASSERT_TRUE(PumpUntil([&] {
            // The tile is looked up again on each pass, because the rows may not be built when the
            // wait begins. The preview is finished when its list of light sources still to update
            // is empty.
            Solvane::PGItemUI* light = Tile("Light");
            return light && light->lightSourceToUpdate.empty();
        }, 120)) << "the light's preview never froze its beam";
        Step(2);
    }
};

TEST_F(SandboxScreensTest, ChooserRowsFollowTheCatalogue) {
    OpenChooser();
    EXPECT_TRUE(Shown("PGItemChooserCanvas"));
    EXPECT_FALSE(Shown("GameHudCanvas")) << "the HUD hides while choosing";
    EXPECT_FALSE(Game().IsInteractive());
    // One row per group with pieces to offer (developer-only groups show none here).
    std::vector<const Solvane::PlaygroundItems*> groups;
    // The expected rows come from the same filter as the chooser's, with developer items left out.
    // Groups that offer nothing are dropped, since they get no row.
    for (const auto& g : Solvane::PlaygroundCatalogue::Shipped().Groups())
        if (!Solvane::OfferedItems(*g, false).empty()) groups.push_back(g.get());
    // If no group were dropped, the test would pass without having tried the filter at all.
    ASSERT_LT(groups.size(), Solvane::PlaygroundCatalogue::Shipped().Groups().size()) << "the shipped catalogue has a developer group";
    const auto rows = Chooser().Rows();
    ASSERT_EQ(rows.size(), groups.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->PGItems, groups[i]);
        const auto offered = Solvane::OfferedItems(*groups[i], false);
        const auto tiles = rows[i]->Tiles();
        ASSERT_EQ(tiles.size(), offered.size()) << groups[i]->Name;
        for (size_t k = 0; k < tiles.size(); ++k) EXPECT_EQ(tiles[k]->PGItem, offered[k]) << groups[i]->Name << " " << k;
    }
    // Previews never act in the game: no draggable piece, no collider.
    for (auto* row : rows)
        for (auto* tile : row->Tiles()) {
            ASSERT_NE(tile->Preview(), nullptr) << tile->PGItem->Name;
            EXPECT_EQ(tile->Preview()->GetComponentInChildren<Solvane::DragableWithRuler>(true), nullptr);
        }
    EXPECT_TRUE(Game().GetAllGameElements(true).empty()) << "previews are not board pieces";
    // Closing gives the sandbox back.
    Chooser().Close();
    Step(2);
    EXPECT_FALSE(Shown("PGItemChooserCanvas"));
    EXPECT_TRUE(Shown("GameHudCanvas"));
    EXPECT_TRUE(Game().IsInteractive());
    // The root that holds the previews is switched off on closing, so they do not stay active
    // while the board is in use.
    EXPECT_FALSE(Solvane::PreviewsRoot().ActiveSelf());
}

TEST_F(SandboxScreensTest, TheWindowTestsPointsHitTheirControls) {
    OpenChooser();
    auto near = [](engine::Vec2 uiCentre, windowtest::SandboxPoint p) {
        // Interface coordinates count y from the bottom and the window points count it from the
        // top of a 960 high picture: a centre at y = 700 is compared with 240. Less than 12 units
        // off on both axes counts as a hit.
        return std::fabs(uiCentre.x - float(p.x)) < 12 && std::fabs((960 - uiCentre.y) - float(p.y)) < 12;
    };
    EXPECT_TRUE(near(CentreOf(Tile("Orb")->Owner()), windowtest::kOrbTile));
    auto& hud = *Panel("GameHudCanvas").GetComponent<Solvane::GameHud>();
    EXPECT_TRUE(near(CentreOf(*hud.PGAddItemBtn.Get()), windowtest::kAddPieceButton));
    EXPECT_TRUE(near(CentreOf(*hud.PGColorBtn.Get()), windowtest::kColorButton));
    engine::SceneObject& ring = *Panel("ColorPickerCanvas").GetComponent<Solvane::ColorPicker>()->Circle.Get();
    const engine::Vec2 c = CentreOf(ring);
    EXPECT_TRUE(near({c.x + 150, c.y}, windowtest::kRingRight));
    EXPECT_TRUE(near({c.x, c.y - 150}, windowtest::kRingDown));
    EXPECT_TRUE(near(c, windowtest::kBoardCentre));
}

TEST_F(SandboxScreensTest, LivePreviewIsDrawnInsideItsTile) {
    OpenChooser();
    auto made = engine::Renderer::CreateOffscreen(540, 960);
    ASSERT_TRUE(made.renderer) << made.error;
    engine::ui::UIRenderer ui(*made.renderer);
    Step(5);
    // The order matters: the level goes first, then the previews into their textures, then the
    // interface that shows those textures in its tiles. Drawing the interface before the previews
    // would show tiles without their current picture.
    Solvane::RenderLevelScene(*made.renderer, engine::World::Current());
    Solvane::PGItemUI::PaintPreviews(*made.renderer);
    ui.Draw(engine::World::Current());
    const engine::Image frame = made.renderer->ReadPixels();
    if (const char* dir = std::getenv("SOLVANE_SCREENS_DIR"); dir && *dir)
        (void)engine::SavePng(frame, (std::filesystem::path(dir) / "sandbox_chooser.png").string());
    // In each checked tile, the preview's square holds pixels unlike the tile's plain background;
    // the light's holds its red beam.
    auto countIn = [&](Solvane::PGItemUI& tile, auto&& pick) {
        // The bounds have y pointing up. The loops stay two pixels inside them so that the
        // square's edge is not counted.
        const engine::ui::UIRect r = engine::ui::RectOf(*tile.PreviewHolder.Get())->Resolve().WorldBounds();
        int n = 0;
        for (int y = int(r.min.y) + 2; y < int(r.Max().y) - 2; ++y)
            for (int x = int(r.min.x) + 2; x < int(r.Max().x) - 2; ++x) {
                // Image rows run from the top, so y is turned over: in a frame 960 high, y = 0
                // reads row 959. A pixel takes four bytes.
                const size_t at = (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
                n += pick(frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]);
            }
        return n;
    };
    for (const char* name : {"Light", "Orb", "Block", "Mirror", "Wall"}) {
        Solvane::PGItemUI* tile = Tile(name);
        ASSERT_NE(tile, nullptr) << name;
        ASSERT_TRUE(tile->PreviewTexture().Valid()) << name;
        // The tile's background is a dark blue-grey; the pieces draw brighter.
        const int drawn = countIn(*tile, [](int r, int g, int b) { return r + g + b > 240; });
        EXPECT_GT(drawn, 20) << name << ": nothing of the piece inside its tile";
    }
    // The light's frozen beam: a line of red glow above the source.
    const int red = countIn(*Tile("Light"), [](int r, int g, int b) { return r > g + 60 && r > b + 60; });
    EXPECT_GT(red, 30) << "the light's frozen beam is drawn in its colour";
}

TEST_F(SandboxScreensTest, ATileAddsItsPieceAndAnOrbAsksForItsColour) {
    OpenChooser();
    Solvane::PGItemUI* mirror = Tile("Mirror");
    ASSERT_NE(mirror, nullptr);
    // One tap has three effects to check: the chooser closes, the HUD returns and the piece is on
    // the board.
    Tap(CentreOf(mirror->Owner()));
    EXPECT_FALSE(Shown("PGItemChooserCanvas"));
    EXPECT_TRUE(Shown("GameHudCanvas"));
    ASSERT_EQ(Playground::Ensure().Pieces().size(), 1u);
    EXPECT_EQ(Playground::Ensure().Pieces()[0]->Name(), "0-mirror");
    // The trash, colour and share buttons follow the board.
    auto& hud = *Panel("GameHudCanvas").GetComponent<Solvane::GameHud>();
    EXPECT_TRUE(hud.PGTrashBtn->ActiveSelf());
    EXPECT_TRUE(hud.PGColorBtn->ActiveSelf());
    // An orb: the ring opens; a tap straight right of its centre picks slice 2.
    OpenChooser();
    Tap(CentreOf(Tile("Orb")->Owner()));
    ASSERT_TRUE(Shown("ColorPickerCanvas")) << "a new orb asks for its colour";
    engine::SceneObject& ring = *Panel("ColorPickerCanvas").GetComponent<Solvane::ColorPicker>()->Circle.Get();
    const engine::Vec2 c = CentreOf(ring);
    // The ring's radii are in canvas units and taps are in screen units, so offsets from the
    // centre are multiplied by the canvas scale.
    const float scale = ring.GetComponentInParent<engine::ui::Canvas>()->ScaleFactor();
    // Slices are 45 degrees wide and run clockwise from the top. Straight right is 90 degrees, 90
    // / 45 = 2, where slice 2 begins; straight down is 180 degrees and gives 4.
    Tap({c.x + 150 * scale, c.y}, 4);
    EXPECT_FALSE(Shown("ColorPickerCanvas"));
    ASSERT_EQ(Playground::Ensure().Pieces().size(), 2u);
    engine::SceneObject* orb = Playground::Ensure().Pieces()[1];
    EXPECT_EQ(orb->Name(), "1-orb");
    EXPECT_EQ(static_cast<int>(*Solvane::PieceColorID(*orb)), 2);
    // The HUD's colour button recolours the selected piece: a tap straight down picks slice 4.
    orb->GetComponentInChildren<Solvane::DragableWithRuler>(true)->OnSelect();
    Tap(CentreOf(*hud.PGColorBtn.Get()));
    ASSERT_TRUE(Shown("ColorPickerCanvas"));
    Tap({c.x, c.y - 150 * scale}, 4);
    EXPECT_EQ(static_cast<int>(*Solvane::PieceColorID(*orb)), 4);
    // A tap in the hole changes nothing and keeps the ring; outside it answers none.
    Tap(CentreOf(*hud.PGColorBtn.Get()));
    // A tap at the very centre lands in the hole, which is not an answer, so the ring stays open
    // for the next tap.
    Tap(c, 4);
    EXPECT_TRUE(Shown("ColorPickerCanvas"));
    // At 205 units the tap is beyond the ring's outer edge, while 150 was on it. The ring closes
    // without a choice and the orb keeps colour 4.
    Tap({c.x + 205 * scale, c.y}, 4);
    EXPECT_FALSE(Shown("ColorPickerCanvas"));
    EXPECT_EQ(static_cast<int>(*Solvane::PieceColorID(*orb)), 4);
    // Trash takes the selected piece.
    Tap(CentreOf(*hud.PGTrashBtn.Get()), 4);
    EXPECT_EQ(Playground::Ensure().Pieces().size(), 1u);
}

TEST_F(SandboxScreensTest, TheNoAdsOfferAnswersWatchAndNoThanks) {
    auto& offer = *Panel("RVNoAdsCanvas").GetComponent<Solvane::RVNoAdsCanvas>();
    for (bool watch : {true, false}) {
        // The task stays open until a button is tapped, so it is held here and awaited after the
        // tap. Awaiting it at once would wait for an answer that nobody has given.
        auto answer = UI().ShowRVNoAdsCanvas();
        Step(20);  // its entrance
        ASSERT_TRUE(Shown("RVNoAdsCanvas"));
        Tap(CentreOf(watch ? offer.WatchButton->Owner() : offer.NoThanksButton->Owner()), 3);
        ASSERT_TRUE(Await(answer, 120));
        EXPECT_EQ(answer.Result(), watch);
        Step(20);  // its exit
        EXPECT_FALSE(Shown("RVNoAdsCanvas"));
    }
}

// Pictures of the sandbox, its chooser and its ring (written under SOLVANE_SCREENS_DIR when set):
// the ring's slices show the palette, the board its pieces.
TEST_F(SandboxScreensTest, PicturesOfTheSandboxChooserAndRing) {
    auto made = engine::Renderer::CreateOffscreen(540, 960);
    ASSERT_TRUE(made.renderer) << made.error;
    engine::ui::UIRenderer ui(*made.renderer);
    // Draws a complete frame in the order the previews need and returns its pixels. Saving is
    // optional, but when a folder is set a failed write fails the test.
    auto frame = [&](const char* name) {
        Solvane::RenderLevelScene(*made.renderer, engine::World::Current());
        Solvane::PGItemUI::PaintPreviews(*made.renderer);
        ui.Draw(engine::World::Current());
        engine::Image image = made.renderer->ReadPixels();
        if (const char* dir = std::getenv("SOLVANE_SCREENS_DIR"); dir && *dir) {
            EXPECT_TRUE(engine::SavePng(image, (std::filesystem::path(dir) / name).string()).ok);
        }
        return image;
    };
    auto pixel = [](const engine::Image& im, int x, int yDown) {
        // Here y already counts from the top, as image rows do, so it is used without turning it
        // over.
        const size_t at = (size_t(yDown) * size_t(im.width) + size_t(x)) * 4;
        return std::array<int, 3>{im.rgba[at], im.rgba[at + 1], im.rgba[at + 2]};
    };
    // A small board: a source shining at a mirror, an orb beside them.
    Playground& sandbox = Playground::Ensure();
    for (const char* code : {"light_source", "mirror", "glass_prism"}) {
        auto t = sandbox.AddByCode(code);
        ASSERT_TRUE(Await(t));
    }
    // Unlike the pieces above, the orb cannot be awaited straight away: its task waits for the
    // colour ring, which the test must first close.
    auto orb = sandbox.AddByCode("orb");  // asks for its colour
    Step(3);
    ASSERT_TRUE(Shown("ColorPickerCanvas"));
    // Closing with 0 hands the ring's answer to the waiting add, which can then finish.
    Panel("ColorPickerCanvas").GetComponent<Solvane::ColorPicker>()->Close(0);
    ASSERT_TRUE(Await(orb));
    Step(20);
    const engine::Image board = frame("sandbox.png");
    // The source was the first piece, so it kept its template's place at the origin, and (270,
    // 480) is the middle of a 540 by 960 frame.
    const auto centre = pixel(board, 270, 480);  // the source at the board's origin
    EXPECT_GT(centre[0], 120) << "the red source is drawn at the board's centre";

    OpenChooser();
    (void)frame("sandbox_chooser.png");
    Chooser().Close();
    Step(2);

    auto pick = UI().TryPickColorAsync();
    Step(20);
    const engine::Image ring = frame("color_ring.png");
    for (int slice : {0, 2, 4, 6}) {
        // Aims near the middle of a slice, 160 pixels from the centre, clockwise from the top.
        // Slice 2 gives 2 * 45 + 22 = 112 degrees, and so the pixel (418, 539), right of the
        // centre and a little below it.
        const float a = float(slice * 45 + 22) * std::numbers::pi_v<float> / 180.0f;
        const auto p = pixel(ring, int(270 + 160 * std::sin(a)), int(480 - 160 * std::cos(a)));
        const engine::Color want = Solvane::Colors::GetByID(slice);
        // Palette channels run from 0 to 1 and are scaled to bytes here. The margin of 40 leaves
        // room for shading on the drawn slice.
        EXPECT_NEAR(p[0], want.r * 255, 40) << "slice " << slice;
        EXPECT_NEAR(p[1], want.g * 255, 40) << "slice " << slice;
        EXPECT_NEAR(p[2], want.b * 255, 40) << "slice " << slice;
    }
    Panel("ColorPickerCanvas").GetComponent<Solvane::ColorPicker>()->Close();
    ASSERT_TRUE(Await(pick));
    // Closing without a value yields an empty result, which callers can tell apart from slice 0, a
    // real choice.
    EXPECT_FALSE(pick.Result().has_value());
}

} // namespace sandboxtest
