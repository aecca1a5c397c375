// AndroidInterop.h: entry points the app's native Android part calls by name.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Zantic::Zanlib {

class AndroidInterop : public engine::Component {
public:
    // The install referrer arrived: store it in the framework state and report it.
    void OnInstallReceived(const std::string& param);
};

} // namespace Zantic::Zanlib
