// NewLoseCanvas.h: the lose screen: the level's "{set}-{level}", restart, and skip with a
// rewarded video (hidden in record mode). A skip whose video was not earned leaves the screen
// open; while either action runs the screen takes no second tap. Main thread.
#pragma once

#include "game/screens/PanelInterfaces.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine::ui {
class Text;
}

namespace Solvane {

class NewLoseCanvas : public engine::Component, public ILoseScreen {
public:
    engine::Ref<engine::ui::Text> LevelNumText;   // "{set}-{level}"
    engine::Ref<engine::SceneObject> SkipButton;  // skip with a rewarded video
    engine::Ref<engine::SceneObject> RestartButton;  // restart the level
    Zantic::Zanlib::LevelID levelId;              // the lost level

    void SetData(const Zantic::Zanlib::LevelID& level) override;
    engine::Task<void> RestartClick();
    engine::Task<void> SkipClick();
    void Close();

protected:
    void Awake() override;
    void OnEnable() override { busy_ = false; }

private:
    bool busy_ = false;  // an action runs
};

} // namespace Solvane
