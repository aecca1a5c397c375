// OSSceneObjectSetActive.h: hides its object on the operating systems it is not meant for.
// Both flags default to false: the object shows only on desktop until a flag allows a phone OS.
#pragma once

#include "engine/core/Component.h"

namespace Zantic::Zanlib {

class OSSceneObjectSetActive : public engine::Component {
public:
    bool iOS = false;      // may stay visible on iOS
    bool Android = false;  // may stay visible on Android

    // Registers the component and its two fields with the scene-file registry (once).
    static void Register();

protected:
    void Start() override;
};

} // namespace Zantic::Zanlib
