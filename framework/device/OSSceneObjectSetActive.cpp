/*
 * Makes the component known to the scene registry by name and, on its first frame, deactivates the
 * owner if the phone platform in use is not allowed.
 */
#include "framework/device/OSSceneObjectSetActive.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceInfo.h"

namespace Zantic::Zanlib {

void OSSceneObjectSetActive::Register() {
    auto& registry = engine::ComponentRegistry::Instance();
    if (registry.IsRegistered("OSSceneObjectSetActive")) return;
    registry.Register<OSSceneObjectSetActive>("OSSceneObjectSetActive")
        .Field("iOS", &OSSceneObjectSetActive::iOS)
        .Field("Android", &OSSceneObjectSetActive::Android);
}

// First frame: Start runs once, just before the first update.
void OSSceneObjectSetActive::Start() {
    auto platform = engine::DeviceInfo::Get().platform;
    // Each half pairs a platform with its own flag: on Android the object is hidden while Android
    // is false, whatever iOS says.
    bool hide = (platform == engine::RuntimePlatform::Android && !Android) ||
                (platform == engine::RuntimePlatform::IPhone && !iOS);
    if (hide) Owner().SetActive(false);
}

} // namespace Zantic::Zanlib
