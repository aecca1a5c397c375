/*
 * Builds the window's UI layer from a layout file and hands back its root object. With no UI
 * system alive, the layout is instantiated as it stands. With one alive, the layout is read as
 * JSON first, its own UI system entry is cut from the top-level component list, and the objects
 * that entry referred to are looked up in the built root and assigned to the living system. The
 * screens' component types are registered ahead of both paths, because a layout names its
 * components by type.
 */
#include "game/screens/WindowUI.h"

#include "game/screens/PrivacyNoticeCanvas.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/AssetsFolder.h"
#include "framework/ui/BaseUISystem.h"
#include "framework/ui/FPSDisplay.h"

namespace Solvane {

using Zantic::Zanlib::BaseUISystem;

// ---- Building ----

namespace {

constexpr const char* kUISystemType = "BaseUISystem";

// The object a layout reference names ("Root/a/b"), under the built root.
engine::SceneObject* Resolve(engine::SceneObject& root, const engine::Json& path) {
    // The slash belongs to the prefix, so under a root named "Root" the path "Rootx/a" gives null
    // instead of a wrong lookup. An absent field arrives here as a null value and also gives null.
    if (!path.is_string()) return nullptr;
    const std::string p = path.get<std::string>();
    const std::string prefix = root.Name() + "/";
    if (p == root.Name()) return &root;
    return p.rfind(prefix, 0) == 0 ? root.FindChild(p.substr(prefix.size())) : nullptr;
}

// A second UI system would be refused with the whole layer: the living one takes its parts.
engine::SceneObject& BuildForExistingSystem(const std::filesystem::path& layout, BaseUISystem& existing) {
    engine::Json doc = engine::SceneLoader::ReadJsonFile(layout);
    engine::Json fields;
    if (doc.contains("components") && doc["components"].is_array()) {
        engine::Json& list = doc["components"];
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->value("type", "") == kUISystemType) {
                // The fields are copied out before the erase, which removes the entry they live
                // in. The erase also invalidates the iterator, so the loop has to stop right after
                // it.
                fields = it->value("fields", engine::Json::object());
                list.erase(it);
                break;
            }
    }
    engine::SceneObject& root = engine::SceneLoader::InstantiateTemplateJson(doc, nullptr, false, layout.string());
    // The value is still null when the layout had no UI system entry, and then nothing is handed
    // over.
    if (fields.is_object()) {
        // A reference that does not resolve leaves the living system's own one as it was; it is
        // not cleared.
        if (engine::SceneObject* busy = Resolve(root, fields.value("BusyCanvas", engine::Json())))
            existing.BusyCanvas = engine::Ref<engine::SceneObject>(busy);
        if (engine::SceneObject* notice = Resolve(root, fields.value("PrivacyNoticeCanvas", engine::Json())))
            existing.PrivacyNoticeCanvas = engine::Ref<engine::SceneObject>(notice);
    }
    return root;
}

} // namespace

engine::SceneObject& BuildWindowUI(const std::filesystem::path& layout) {
    RegisterScreenComponents();
    BaseUISystem* existing = BaseUISystem::Instance.Get();
    engine::SceneObject& root =
        existing ? BuildForExistingSystem(layout, *existing) : engine::SceneLoader::InstantiateTemplate(layout);
#if defined(SOLVANE_DEV_BUILD)
    // The developers' frame-rate overlay; it builds its own canvas.
    engine::SceneObject::Create("FPSDisplay", &root).AddComponent<Zantic::Zanlib::FPSDisplay>();
#endif
    return root;
}

engine::SceneObject& BuildWindowUI() { return BuildWindowUI(engine::AssetsFolder::Path(kWindowUILayout)); }

} // namespace Solvane
