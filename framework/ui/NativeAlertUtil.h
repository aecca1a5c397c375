// NativeAlertUtil.h: the platform's alert dialogs as awaitable operations. In the program they
// are in-game dialogs in the window (AlertDialog); in tests they are recorded and answered by a
// hook.
//
// ShowTwoButtonAlert yields true for the button labelled rightBtnText: on Android the platform
// receives the buttons as (right, left) and the first one means true; on every other platform
// (left, right) and the second one means true. Main thread.
#pragma once

#include "engine/async/Task.h"

#include <string>

namespace Zantic::Zanlib {

struct NativeAlertUtil {
    // A one-button alert; completes when it is dismissed.
    static engine::Task<void> Alert(const std::string& title, const std::string& message);
    // A two-button alert; true when the right button was pressed.
    static engine::Task<bool> ShowTwoButtonAlert(const std::string& title, const std::string& message,
                                                 const std::string& leftBtnText, const std::string& rightBtnText);
};

} // namespace Zantic::Zanlib
