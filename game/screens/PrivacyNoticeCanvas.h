// PrivacyNoticeCanvas.h: the privacy-notice screen: the notice's text and a button that closes
// it. The screen manager's privacy step counts any close as acceptance (the text says that
// continuing accepts), so the button closes with its action done.
#pragma once

#include "engine/core/Object.h"
#include "framework/ui/ZWindow.h"

namespace engine::ui {
class Button;
}

namespace Solvane {

class PrivacyNoticeCanvas : public Zantic::Zanlib::ZWindow {
public:
    engine::Ref<engine::ui::Button> AcceptButton;  // closes the notice

protected:
    void Awake() override;
};

// Registers the screens' components (safe to call more than once).
void RegisterScreenComponents();

} // namespace Solvane
