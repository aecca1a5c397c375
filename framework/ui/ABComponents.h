// ABComponents.h: scene elements switched by a configuration key on their first frame, so an
// experiment can change a screen's look without code. Each reads the key once; a later change of
// the configuration does not touch components already started.
//
//   ABSceneObjectSetActive        its object active when the key (a bool, or a string equal to
//                                 StringValue) xor NotValue
//   ABSceneObjectSetActiveBool    the same through a bool reference; ...String through a string one
//   ABButtonEnable                its object active when conf_key reads true, or, with conf_key
//                                 empty, when every key of conf_keys does (an empty list: true)
//   ABCanvasEnable                the same for the canvas on its object
//   ABRendererEnabled             the drawable on its object enabled when conf_key xor NotValue
//   ABImage / ABImageString       its image's sprite from the variant matching the key's string;
//                                 none matching: warning and a random variant
//
// Bool reads that fail report "ab.wrong_type" or "ab.missing_variant" and count as false.
// Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "framework/ui/ConfigRefs.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace engine::ui {
class Image;
}

namespace Zantic::Zanlib {

// The bool read of the A/B components (the string comparison only when `stringValue` is given).
bool ABGetValue(const std::string& key, const std::optional<std::string>& stringValue = std::nullopt);

class ABSceneObjectSetActive : public engine::Component {
public:
    std::string conf_key;
    std::vector<std::string> conf_keys;  // not read
    bool NotValue = false;
    std::string StringValue;

protected:
    void Start() override;
};

class ABSceneObjectSetActiveBool : public engine::Component {
public:
    BoolConfigPropertyRef ConfKey;
    bool NotValue = false;

protected:
    void Start() override;
};

class ABSceneObjectSetActiveString : public engine::Component {
public:
    StringConfigPropertyRef ConfKey;
    std::string Value;
    bool NotValue = false;

protected:
    void Start() override;
};

class ABButtonEnable : public engine::Component {
public:
    std::string conf_key;
    std::vector<std::string> conf_keys;
    bool Result() const;

protected:
    void Start() override;
};

class ABCanvasEnable : public ABButtonEnable {
protected:
    void Start() override;
};

class ABRendererEnabled : public engine::Component {
public:
    std::string conf_key;
    std::vector<std::string> conf_keys;  // not read
    bool NotValue = false;
    // The drawable on an object: a UI graphic unless the game installs a wider lookup.
    static std::function<engine::Component*(engine::SceneObject&)>& RendererLookup();

protected:
    void Start() override;
};

struct ABImageItem {
    std::string variant;  // the key's value that picks it
    std::string sprite;   // the sprite it gives
    static auto Fields() {
        return std::tuple{engine::RecordField{"variant", &ABImageItem::variant}, engine::RecordField{"sprite", &ABImageItem::sprite}};
    }
};

class ABImage : public engine::Component {
public:
    std::string conf_key;
    std::vector<ABImageItem> Variants;
    engine::Ref<engine::ui::Image> image;  // its object's image, taken at creation

    // A uniformly random variant's sprite.
    void Random();

protected:
    void Awake() override;
    void Start() override;
};

class ABImageString : public ABImage {
public:
    StringConfigPropertyRef ConfKey;

protected:
    void Start() override;
};

// Registers the A/B components (safe to call more than once).
void RegisterABComponents();

} // namespace Zantic::Zanlib
