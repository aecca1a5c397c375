/*
 * Connects the record panel's four buttons to handlers that set the record light and pass the work
 * to RecordActions. OnEnable takes the light from the game's recording mode instead, so a panel
 * shown during a recording starts out red.
 */
#include "game/screens/RecordCanvas.h"

#include "game/flow/Game.h"
#include "game/share/RecordActions.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Solvane {

void RecordCanvas::Awake() {
    engine::Ref<RecordCanvas> self(this);
    // Capturing by reference is fine for bind, which is used only inside Awake. The click handler
    // outlives Awake, so it copies the Ref and the member pointer.
    auto bind = [&](const engine::Ref<engine::ui::Button>& button, void (RecordCanvas::*handler)()) {
        if (auto* b = button.Get()) b->onClick.Subscribe([self, handler] { if (self) (self.Get()->*handler)(); });
    };
    bind(RecordBtn, &RecordCanvas::Record);
    bind(StopBtn, &RecordCanvas::Stop);
    bind(PlayBtn, &RecordCanvas::Play);
    bind(ShareBtn, &RecordCanvas::Share);
}

void RecordCanvas::OnEnable() {
    Game* game = Game::instance.Get();
    // With no game present the light is white, as when nothing is recorded.
    Light(game && game->RecordingMode());
}

void RecordCanvas::Light(bool recording) {
    if (auto* image = RecImage.Get()) image->color = recording ? engine::Color{1, 0, 0, 1} : engine::Color{1, 1, 1, 1};
}

void RecordCanvas::Record() {
    Game* game = Game::instance.Get();
    // The game's mode decides between starting and stopping, not the light's colour.
    if (game && game->RecordingMode()) {
        Stop();
        return;
    }
    Light(true);
    (void)RecordActions::Record();
}

void RecordCanvas::Stop() {
    Light(false);
    RecordActions::Stop();
}

void RecordCanvas::Play() { RecordActions::Play(); }

void RecordCanvas::Share() {
    Light(false);
    RecordActions::Share();
}

void RegisterRecordCanvas() {
    auto& r = engine::ComponentRegistry::Instance();
    if (r.Find<RecordCanvas>()) return;
    r.Register<RecordCanvas>("RecordCanvas")
        .Field("RecImage", &RecordCanvas::RecImage)
        .Field("RecordBtn", &RecordCanvas::RecordBtn)
        .Field("StopBtn", &RecordCanvas::StopBtn)
        .Field("PlayBtn", &RecordCanvas::PlayBtn)
        .Field("ShareBtn", &RecordCanvas::ShareBtn);
}

} // namespace Solvane
