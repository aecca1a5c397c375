/*
 * Turns the platform's callback-style alerts into tasks: each call shows the alert, hands its
 * callback a completion source and returns that source's task at once.
 */
#include "framework/ui/NativeAlertUtil.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/NativeAlert.h"

namespace Zantic::Zanlib {

engine::Task<void> NativeAlertUtil::Alert(const std::string& title, const std::string& message) {
    engine::TaskCompletionSource<void> done;
    // The callback works on a copy of the source, so copies have to share one state for the
    // returned task to complete.
    engine::NativeAlert::Show(title, message, {"OK"}, [done](int) { (void)done.TrySetResult(); });
    return done.GetTask();
}

engine::Task<bool> NativeAlertUtil::ShowTwoButtonAlert(const std::string& title, const std::string& message,
                                                       const std::string& leftBtnText, const std::string& rightBtnText) {
    const bool android = engine::DeviceInfo::Get().platform == engine::RuntimePlatform::Android;
    // With "no" and "yes" as left and right texts, Android gets {yes, no} and index 0 is true;
    // elsewhere the list is {no, yes} and index 1 is true. Any other index gives false.
    const int yesIndex = android ? 0 : 1;
    std::vector<std::string> buttons = android ? std::vector<std::string>{rightBtnText, leftBtnText}
                                               : std::vector<std::string>{leftBtnText, rightBtnText};
    engine::TaskCompletionSource<bool> answer;
    engine::NativeAlert::Show(title, message, std::move(buttons),
                              [answer, yesIndex](int pressed) { (void)answer.TrySetResult(pressed == yesIndex); });
    return answer.GetTask();
}

} // namespace Zantic::Zanlib
