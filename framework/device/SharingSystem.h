// SharingSystem.h: the system share sheet, behind a run-long singleton.
// On desktop builds there is no share sheet: the text goes to the debug log and nothing else.
#pragma once

#include "framework/base/Singleton.h"

#include <string>

namespace Zantic::Zanlib {

class SharingSystem : public SingletonDontDestroy<SharingSystem> {
public:
    // Opens the share sheet with `text` (mobile platforms), after the "sharing.text" event.
    void ShareText(const std::string& text, const std::string& subject = "");
};

} // namespace Zantic::Zanlib
