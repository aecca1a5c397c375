#include "game/screens/WindowUI.h"

#include "game/screens/PrivacyNoticeCanvas.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/AssetsFolder.h"
#include "framework/base/ReportSink.h"
#include "framework/ui/BaseUISystem.h"
#include "framework/ui/FPSDisplay.h"

namespace Solvane {

using Zantic::Zanlib::BaseUISystem;

// ---- Building ----

engine::SceneObject& BuildWindowUI(const std::filesystem::path& layout) {
    RegisterScreenComponents();
    engine::SceneObject& root = engine::SceneLoader::InstantiateTemplate(layout);
#if defined(SOLVANE_DEV_BUILD)
    // The developers' frame-rate overlay; it builds its own canvas.
    engine::SceneObject::Create("FPSDisplay", &root).AddComponent<Zantic::Zanlib::FPSDisplay>();
#endif
    return root;
}

engine::SceneObject& BuildWindowUI() { return BuildWindowUI(engine::AssetsFolder::Path(kWindowUILayout)); }

// ---- The notice ----

namespace {
// The notice's window when it is on screen.
Zantic::Zanlib::ZWindow* ShownNotice() {
    BaseUISystem* ui = BaseUISystem::Instance.Get();
    engine::SceneObject* notice = ui ? ui->PrivacyNoticeCanvas.Get() : nullptr;
    if (!notice || !notice->ActiveInHierarchy()) return nullptr;
    return notice->GetComponent<Zantic::Zanlib::ZWindow>();
}
} // namespace

engine::Task<void> AwaitPrivacyNotice() {
    engine::Ref<BaseUISystem> ui(BaseUISystem::Instance.Get());
    if (!ui || !ui->PrivacyNoticeCanvas) co_return;
    try {
        co_await ui->DoPrivacyNotice();
    } catch (const std::exception& e) {
        // Consent stays unset, so whatever touches personal data stays held; the game goes on.
        engine::Log::Error(std::string("privacy notice failed: ") + e.what());
        Zantic::Zanlib::ReportSink::Exception("ui.privacy_notice", e);
    }
}

bool PrivacyNoticeShown() { return ShownNotice() != nullptr; }

bool ClosePrivacyNotice() {
    Zantic::Zanlib::ZWindow* window = ShownNotice();
    if (!window) return false;
    window->Close(true);
    return true;
}

} // namespace Solvane
