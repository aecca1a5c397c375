// RecordCanvas.h: the designers' record panel: record, stop, play and share a recording of the
// board's piece moves. Shown while the state's RecordMovements is on (the screen manager binds
// it). Its buttons call the panel's handlers; the record light turns red while recording.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine::ui {
class Button;
class Image;
}

namespace Solvane {

class RecordCanvas : public engine::Component {
public:
    engine::Ref<engine::ui::Image> RecImage;   // the record light
    engine::Ref<engine::ui::Button> RecordBtn, StopBtn, PlayBtn, ShareBtn;

    // While recording, the same as Stop; else the light turns red and a recording starts.
    void Record();
    // The light turns white; playback (with every tween) and recording end.
    void Stop();
    // Replays the recording.
    void Play();
    // The pieces back at their first poses, then the board shared with its recording.
    void Share();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void Light(bool recording);
};

// Registers the panel's type under its layout name.
void RegisterRecordCanvas();

} // namespace Solvane
