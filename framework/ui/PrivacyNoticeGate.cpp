#include "framework/ui/PrivacyNoticeGate.h"

#include "framework/base/ReportSink.h"
#include "framework/ui/BaseUISystem.h"
#include "framework/ui/ZWindow.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace Zantic::Zanlib {

namespace {
// The notice's window when it is on screen.
ZWindow* ShownNotice() {
    BaseUISystem* ui = BaseUISystem::Instance.Get();
    engine::SceneObject* notice = ui ? ui->PrivacyNoticeCanvas.Get() : nullptr;
    if (!notice || !notice->ActiveInHierarchy()) return nullptr;
    return notice->GetComponent<ZWindow>();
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
        ReportSink::Exception("ui.privacy_notice", e);
    }
}

bool PrivacyNoticeShown() { return ShownNotice() != nullptr; }

bool ClosePrivacyNotice() {
    ZWindow* window = ShownNotice();
    if (!window) return false;
    window->Close(true);
    return true;
}

} // namespace Zantic::Zanlib
