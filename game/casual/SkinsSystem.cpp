/*
 * Applies a skin's colour to the background as a two-colour gradient and fills the entries of the
 * skins window. A click on an entry goes to the current skins system together with the entry's own
 * skin. The second gradient colour is the first with its hue shifted, worked out by converting to
 * hue, saturation and value and back.
 */
#include "game/casual/SkinsSystem.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Solvane::Casual {

// ---------------------------------------------------------------------------------------------
// Hue
// ---------------------------------------------------------------------------------------------

namespace {

// Hue is a fraction of the full circle, not degrees: red is 0, green 1/3, blue 2/3.
struct Hsv {
    float h, s, v;
};

Hsv ToHsv(engine::Color c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    // Greys have no hue and keep 0, which also avoids dividing by a zero `d`.
    float h = 0;
    if (d > 0) {
        // fmod keeps the sign, so reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5,
        // then -0.083, and the wrap below makes it 0.917.
        if (mx == c.r) h = std::fmod((c.g - c.b) / d, 6.0f);
        else if (mx == c.g) h = (c.b - c.r) / d + 2;
        else h = (c.r - c.g) / d + 4;
        h /= 6;
        if (h < 0) h += 1;
    }
    // Black would divide by zero, so its saturation is set to 0.
    return {h, mx > 0 ? d / mx : 0, mx};
}

engine::Color FromHsv(Hsv x, float alpha) {
    const float h6 = x.h * 6;
    // The remainder folds a hue of exactly 1 back to sector 0.
    const int sector = int(std::floor(h6)) % 6;
    const float f = h6 - std::floor(h6);
    const float p = x.v * (1 - x.s), q = x.v * (1 - x.s * f), t = x.v * (1 - x.s * (1 - f));
    switch (sector) {
    case 0: return {x.v, t, p, alpha};
    case 1: return {q, x.v, p, alpha};
    case 2: return {p, x.v, t, alpha};
    case 3: return {p, q, x.v, alpha};
    case 4: return {t, p, x.v, alpha};
    default: return {x.v, p, q, alpha};
    }
}

} // namespace

float HueOf(engine::Color c) { return ToHsv(c).h; }

// Red raised by 0.1 falls in sector 0 at 0.6 of its width and becomes (1, 0.6, 0). Alpha is
// carried over; greys stay unchanged because their saturation is 0.
engine::Color RaiseHue(engine::Color c, float amount) {
    Hsv x = ToHsv(c);
    x.h = x.h + amount;
    x.h -= std::floor(x.h);  // into [0, 1)
    if (x.h >= 1) x.h = 0;   // a sum just below a whole number rounds up to it
    return FromHsv(x, c.a);
}

// ---------------------------------------------------------------------------------------------
// Gradient
// ---------------------------------------------------------------------------------------------

void UIGradient::SetColors(engine::Color first, engine::Color second) {
    m_color1 = first;
    m_color2 = second;
    // Either image may be missing; the stored colours are updated regardless.
    if (auto* own = Owner().GetComponent<engine::ui::Image>()) own->color = first;
    if (auto* over = Overlay.Get()) over->color = second;
}

// ---------------------------------------------------------------------------------------------
// Skins
// ---------------------------------------------------------------------------------------------

ClickMeSkins* ClickMeSkins::Get() {
    SkinsSystem* base = SkinsSystem::Instance.Get();
    // No skins system gives null, but one of another type throws.
    if (!base) return nullptr;
    auto* mine = dynamic_cast<ClickMeSkins*>(base);
    if (!mine) throw std::bad_cast();
    return mine;
}

void ClickMeSkins::Start() {
    if (Items1.empty()) {
        engine::Log::Error("casual: ClickMeSkins has no skins on offer; none is applied");
        return;
    }
    Apply(Items1.front());
}

void ClickMeSkins::Apply(const SkinItemSO& skin) {
    if (UIGradient* g = BackImage.Get()) g->SetColors(skin.Color, RaiseHue(skin.Color, 0.1f));
}

void SkinItemUI::Awake() {
    // The handler holds a checked reference instead of `this`, so a click after this entry is
    // destroyed does nothing.
    engine::Ref<SkinItemUI> self(this);
    if (auto* b = Owner().GetComponent<engine::ui::Button>())
        b->onClick.Subscribe([self] {
            if (self) self->OnClick();
        });
}

void SkinItemUI::SetData(const SkinItemSO& item) {
    // Kept for OnClick, which passes it on.
    skin = item;
    if (auto* i = Image.Get()) i->sprite = item.Sprite;
    if (auto* n = Name.Get()) n->text = item.Name;
    // A rewarded-only skin hides its coin cost; otherwise a cost of 50 reads "50 (coins)".
    if (auto* p = PriceText.Get()) p->text = item.RewardedOnly ? "FREE (RV)" : std::to_string(item.CoinsCost) + " (coins)";
}

void SkinItemUI::OnClick() {
    if (SkinsSystem* skins = SkinsSystem::Instance.Get()) skins->VirtualOnSkinSelected(skin);
}

} // namespace Solvane::Casual
