// SkinsSystem.h: skins on offer and how one is applied.
//
//   SkinItemSO     one skin (a data record: name, sprite, colour, coin price, rewarded only)
//   SkinsSystem    the scene singleton holding the skins on offer (Items1); SkinSelected(skin)
//                  runs VirtualOnSkinSelected, which does nothing in the base
//   ClickMeSkins   the demonstration's skins: at start it applies the first skin (the list must
//                  hold one: an empty list is reported and nothing is applied), and a chosen skin
//                  is applied; applying tints the backdrop's two-colour gradient with the skin's
//                  colour and the same colour with its hue raised by 0.1, wrapped into [0, 1)
//   SkinItemUI     a skin's tile: sprite, name and price ("FREE (RV)" for a rewarded-only skin,
//                  else "<cost> (coins)"); a click selects the skin on the singleton
//   UIGradient     an image's two linear colours: the image takes the first, an overlay image
//                  fading from clear to opaque over it takes the second
// Main thread.
#pragma once

#include "framework/base/Singleton.h"

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

#include <string>
#include <tuple>
#include <vector>

namespace engine::ui {
class Image;
class Text;
}

namespace Solvane::Casual {

struct SkinItemSO {
    std::string Name;                          // shown on its tile
    std::string Sprite;                        // sprite library name
    engine::Color Color = engine::Color::White();  // the backdrop's tint
    int CoinsCost = 0;                         // price in coins
    bool RewardedOnly = false;                 // free for a rewarded video instead
    static auto Fields() {
        return std::tuple{engine::RecordField{"Name", &SkinItemSO::Name}, engine::RecordField{"Sprite", &SkinItemSO::Sprite},
                          engine::RecordField{"Color", &SkinItemSO::Color},
                          engine::RecordField{"CoinsCost", &SkinItemSO::CoinsCost},
                          engine::RecordField{"RewardedOnly", &SkinItemSO::RewardedOnly}};
    }
};

// The colour with its hue raised by `amount` (turns), wrapped into [0, 1); saturation, value and
// alpha kept.
engine::Color RaiseHue(engine::Color c, float amount);
// Hue of a colour in [0, 1) (0 for greys).
float HueOf(engine::Color c);

class UIGradient : public engine::Component {
public:
    engine::Color m_color1 = engine::Color::White();  // the image's own colour
    engine::Color m_color2 = engine::Color::White();  // the overlay's colour
    engine::Ref<engine::ui::Image> Overlay;           // the fading image over it

    // Sets both colours and tints the images.
    void SetColors(engine::Color first, engine::Color second);

protected:
    void Start() override { SetColors(m_color1, m_color2); }
};

class SkinsSystem : public Zantic::Zanlib::Singleton<SkinsSystem> {
public:
    std::vector<SkinItemSO> Items1;  // the skins on offer

    void SkinSelected(const SkinItemSO& skin) { VirtualOnSkinSelected(skin); }
    // What a chosen skin does (nothing here).
    virtual void VirtualOnSkinSelected(const SkinItemSO& skin) { (void)skin; }
};

class ClickMeSkins : public SkinsSystem {
public:
    engine::Ref<UIGradient> BackImage;  // the backdrop the skins tint

    // The singleton as ClickMeSkins; null without one; std::bad_cast when it is another class.
    static ClickMeSkins* Get();
    void VirtualOnSkinSelected(const SkinItemSO& skin) override { Apply(skin); }
    // Tints the backdrop with the skin.
    void Apply(const SkinItemSO& skin);

protected:
    void Start() override;
};

class SkinItemUI : public engine::Component {
public:
    engine::Ref<engine::ui::Image> Image;    // the skin's sprite
    engine::Ref<engine::ui::Text> Name;      // its name
    engine::Ref<engine::ui::Text> PriceText; // its price
    SkinItemSO skin;                         // the skin shown

    void SetData(const SkinItemSO& item);
    // Selects the skin on the skins system.
    void OnClick();

protected:
    void Awake() override;
};

} // namespace Solvane::Casual
