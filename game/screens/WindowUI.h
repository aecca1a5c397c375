// WindowUI.h: the UI layer of the game window, loaded from the layout file assets/ui/WindowUI.json.
//
// It holds the UI's event system (pointer input in, see engine/ui/UIInput.h), the framework's UI
// system (BaseUISystem) with its privacy notice and busy overlay, the in-game dialog native alerts
// show in (AlertDialogPresenter), the popups' canvases (UIPopupsSystem) and, in development
// builds, the frame-rate overlay. Headless runs build none of it: without a window there is no
// one to answer the notice, so consent stays unasked and the personal-data services stay held.
//
// The start-up awaits AwaitPrivacyNotice before it starts the game: the notice is the first
// thing a new install sees, and its close (any close is acceptance) opens the privacy gate.
// When a UI system already lives (the game's screen manager is one), the layer's own UI system
// is left out and that system takes the layer's notice and busy overlay. Main thread.
#pragma once

#include "engine/async/Task.h"
#include "framework/ui/PrivacyNoticeGate.h"

#include <filesystem>

namespace engine {
class SceneObject;
}

namespace Solvane {

// The layout file, under the assets.
inline constexpr const char* kWindowUILayout = "ui/WindowUI.json";

// Builds the layer as a root object kept across scene loads (its creation steps run at once,
// its start steps with the next frame). Throws engine::SceneError when the layout cannot be
// loaded; the default layout is the shipped one.
engine::SceneObject& BuildWindowUI(const std::filesystem::path& layout);
engine::SceneObject& BuildWindowUI();

// The notice's wait, whether it shows and its close: see framework/ui/PrivacyNoticeGate.h.
using Zantic::Zanlib::AwaitPrivacyNotice;
using Zantic::Zanlib::ClosePrivacyNotice;
using Zantic::Zanlib::PrivacyNoticeShown;

} // namespace Solvane
