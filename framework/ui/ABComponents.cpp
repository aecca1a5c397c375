/*
 * Turns configuration values into one-time changes of scene objects: active state, enabled state
 * or an image's sprite. Each component does its work in Start, reading its key directly, through
 * ABGetValue or through a typed reference, and then applying the result to its own object. The
 * canvas switch reuses the key logic of ABButtonEnable, and ABImageString reuses the image lookup
 * and random choice of ABImage. RegisterABComponents must run before the component registry can
 * offer these types and their fields.
 */
#include "framework/ui/ABComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/RandomUtils.h"

namespace Zantic::Zanlib {

// A bool value is returned as it is, even when stringValue is given. With the key holding "blue",
// a stringValue of "blue" gives true and "red" gives false without a warning; with no stringValue
// the same key is reported and counts as false.
bool ABGetValue(const std::string& key, const std::optional<std::string>& stringValue) {
    const std::optional<ConfigValue> v = ReadConfigKey(key);
    // An absent key and an empty value are treated alike, and the flag keeps the variant checks
    // below from dereferencing a missing value.
    const bool none = !v || IsNone(*v);
    if (!none && std::holds_alternative<bool>(*v)) return std::get<bool>(*v);
    if (!none && stringValue && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v) == *stringValue;
    ReportConfigRefWarning(key, v, "False", none);
    return false;
}

// Comparing two bools with != is the xor. A failed read counts as false before it, so with
// NotValue set the object becomes active when the key is missing. StringValue is passed even when
// empty, so a string key is compared with "" and not reported as a wrong type.
void ABSceneObjectSetActive::Start() { Owner().SetActive(ABGetValue(conf_key, StringValue) != NotValue); }

void ABSceneObjectSetActiveBool::Start() { Owner().SetActive(ConfKey.GetValue(false) != NotValue); }

void ABSceneObjectSetActiveString::Start() {
    // Both sides are optionals, so a missing string differs even from an empty Value.
    Owner().SetActive((ConfKey.GetValue(std::nullopt) == std::optional<std::string>(Value)) != NotValue);
}

bool ABButtonEnable::Result() const {
    // A filled conf_key wins and conf_keys is then ignored. No string is passed on, so a key
    // holding text counts as false.
    if (!conf_key.empty()) return ABGetValue(conf_key);
    // The loop stops at the first false key, so later keys are neither read nor reported.
    for (const std::string& k : conf_keys)
        if (!ABGetValue(k)) return false;
    return true;
}

void ABButtonEnable::Start() { Owner().SetActive(Result()); }

void ABCanvasEnable::Start() {
    // This override replaces the base Start, so the object itself stays active and only its canvas
    // is switched. The keys are read, and failures reported, even when there is no canvas.
    const bool on = Result();
    if (auto* c = Owner().GetComponent<engine::ui::Canvas>()) c->SetEnabled(on);
}

// Returns a reference to the one shared lookup, so assigning to it changes it for every
// ABRendererEnabled. Install a replacement before those components start, as each uses the lookup
// only in Start.
std::function<engine::Component*(engine::SceneObject&)>& ABRendererEnabled::RendererLookup() {
    static std::function<engine::Component*(engine::SceneObject&)> lookup = [](engine::SceneObject& o) -> engine::Component* {
        return o.GetComponent<engine::ui::Graphic>();
    };
    return lookup;
}

void ABRendererEnabled::Start() {
    const bool on = ABGetValue(conf_key) != NotValue;
    // An emptied lookup is tested first, because calling an empty std::function throws; the
    // component then does nothing.
    if (engine::Component* r = RendererLookup() ? RendererLookup()(Owner()) : nullptr) r->SetEnabled(on);
}

void ABImage::Awake() {
    // An image already set through the field is kept; the object's own one only fills a gap.
    if (!image) image = Owner().GetComponent<engine::ui::Image>();
}

void ABImage::Random() {
    if (Variants.empty() || !image) return;
    // The index relies on Range leaving out its upper end: three variants call Range(0, 3) and
    // need 0, 1 or 2. The check above keeps an empty list from reaching this.
    image->sprite = Variants[size_t(SharedRandom::Range(0, int(Variants.size())))].sprite;
}

void ABImage::Start() {
    const std::optional<ConfigValue> v = ReadConfigKey(conf_key);
    // A value that is not a string, such as a bool, is treated like a missing key and appears as
    // empty brackets in the warning.
    const std::optional<std::string> value =
        v && std::holds_alternative<std::string>(*v) ? std::optional<std::string>(std::get<std::string>(*v)) : std::nullopt;
    // The first match wins when variants repeat. A match ends the method even without an image, so
    // neither the warning nor the random choice follows.
    for (const ABImageItem& item : Variants)
        if (value && item.variant == *value) {
            if (image) image->sprite = item.sprite;
            return;
        }
    ZanticAnalytics::Warn("ab.missing_variant", {{"message", "conf_key: [" + conf_key + "], configVal: [" + value.value_or("") +
                                                                 "] not found in Variants. Choosing random."}});
    Random();
}

void ABImageString::Start() {
    // Reads ConfKey only; the inherited conf_key plays no part here, and registration below leaves
    // it out for this type.
    const std::optional<std::string> value = ConfKey.GetValue(std::nullopt);
    for (const ABImageItem& item : Variants)
        if (value && item.variant == *value) {
            if (image) image->sprite = item.sprite;
            return;
        }
    ZanticAnalytics::Warn("ab.missing_variant", {{"message", "conf_key: [" + ConfKey.SerializedName + "], configVal: [" +
                                                                 value.value_or("") + "] not found in Variants. Choosing random."}});
    Random();
}

void RegisterABComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    // This one type stands for the whole set: once it is registered, a repeated call returns
    // before registering anything twice. New components belong below this check.
    if (r.Find<ABSceneObjectSetActive>()) return;
    r.Register<ABSceneObjectSetActive>("ABSceneObjectSetActive")
        .Field("conf_key", &ABSceneObjectSetActive::conf_key)
        .Field("conf_keys", &ABSceneObjectSetActive::conf_keys)
        .Field("NotValue", &ABSceneObjectSetActive::NotValue)
        .Field("StringValue", &ABSceneObjectSetActive::StringValue);
    r.Register<ABSceneObjectSetActiveBool>("ABSceneObjectSetActiveBool")
        .Field("ConfKey", &ABSceneObjectSetActiveBool::ConfKey)
        .Field("NotValue", &ABSceneObjectSetActiveBool::NotValue);
    r.Register<ABSceneObjectSetActiveString>("ABSceneObjectSetActiveString")
        .Field("ConfKey", &ABSceneObjectSetActiveString::ConfKey)
        .Field("Value", &ABSceneObjectSetActiveString::Value)
        .Field("NotValue", &ABSceneObjectSetActiveString::NotValue);
    r.Register<ABButtonEnable>("ABButtonEnable").Field("conf_key", &ABButtonEnable::conf_key).Field("conf_keys", &ABButtonEnable::conf_keys);
    r.Register<ABCanvasEnable>("ABCanvasEnable").Field("conf_key", &ABCanvasEnable::conf_key).Field("conf_keys", &ABCanvasEnable::conf_keys);
    r.Register<ABRendererEnabled>("ABRendererEnabled")
        .Field("conf_key", &ABRendererEnabled::conf_key)
        .Field("conf_keys", &ABRendererEnabled::conf_keys)
        .Field("NotValue", &ABRendererEnabled::NotValue);
    r.Register<ABImage>("ABImage").Field("conf_key", &ABImage::conf_key).Field("Variants", &ABImage::Variants).Field("image", &ABImage::image);
    r.Register<ABImageString>("ABImageString")
        .Field("ConfKey", &ABImageString::ConfKey)
        .Field("Variants", &ABImageString::Variants)
        .Field("image", &ABImageString::image);
}

} // namespace Zantic::Zanlib
