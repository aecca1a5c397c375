// WindowAnimation.h: the motion of the game's windows and labels.
//
//   WindowAnimation  plays a window's entrance on activation (its background and canvas group
//                    fade in, optionally a vertical stretch back to the rest scale and a drop
//                    from MotionAmount above its resting height) and its exit in Close (the
//                    reverse, continuing downwards), then deactivates the window. `animating`
//                    blocks a second entrance or exit while one runs, so a window closed during
//                    its entrance disappears at once. The resting height is recorded at the
//                    first activation and kept. Tweens run in game time; the end-of-animation
//                    waits count real time. ZWindow.Close uses it whenever a window carries one.
//   WindowPartsAnim  brings a window's parts in, one after another or all together, on every
//                    activation (a sequence that ignores the time scale, killed on deactivation).
//   TextEffects      fades a label in at start after a delay.
//   TextSizer        keeps a rectangle fitted to the text it holds (see TextSizer.h).
// Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "framework/ui/ZWindow.h"

#include <optional>
#include <tuple>
#include <vector>

namespace engine::ui {
class Image;
class RectTransform;
}

namespace Solvane {

class WindowAnimation : public engine::Component, public Zantic::Zanlib::IWindowCloseAnimation {
public:
    engine::Ref<engine::ui::Image> Background;   // faded in and out; may be empty
    float InDuration = 0.25f;
    float OutDuration = 0.25f;
    engine::Ref<engine::SceneObject> Target;     // stretches, moves and fades; own object when empty
    engine::Ease FadeEaseIn = engine::Ease::InSine;
    engine::Ease FadeEaseOut = engine::Ease::OutSine;
    bool VerticalStretch = false;
    float StrechAmount = 1.3f;
    engine::Ease StrechEaseIn = engine::Ease::OutCubic;
    engine::Ease StrechEaseOut = engine::Ease::InCubic;
    bool VerticalMotion = false;
    float MotionAmount = 400;                    // world units (screen pixels for UI)
    engine::Ease MotionEaseIn = engine::Ease::OutCubic;
    engine::Ease MotionEaseOut = engine::Ease::InCubic;

    bool animating = false;                      // an entrance or exit runs
    std::optional<float> yPos;                   // the target's resting world y
    float backAlpha = 1;                         // the background's resting alpha
    std::optional<engine::Vec3> targetOrigScale; // the target's rest scale

    // Plays the exit, then deactivates the window's object.
    engine::Task<void> Close() override;
    engine::Task<void> AnimateIn();
    engine::Task<void> AnimateOut();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    std::vector<engine::Tween> tweens_;  // the running entrance or exit
};

enum class WindowAnimType { ScaleIn = 0, FromRight = 1, FromLeft = 2, FromTop = 3, FromBottom = 4, FadeIn = 5 };

struct WindowPart {
    engine::Ref<engine::ui::RectTransform> Target;  // a part without one is skipped
    WindowAnimType Type = WindowAnimType::ScaleIn;
    float Amount = 0;                               // slide distance, local units
    engine::Ease Ease = engine::Ease::Unset;        // Unset: the owner's default
    float Pre = 0;                                  // seconds before the part's tween
    float Dur = -1;                                 // seconds; negative: the owner's default
    float Post = 0;                                 // seconds after it
    static auto Fields() {
        return std::tuple{engine::RecordField{"Target", &WindowPart::Target}, engine::RecordField{"Type", &WindowPart::Type},
                          engine::RecordField{"Amount", &WindowPart::Amount}, engine::RecordField{"Ease", &WindowPart::Ease},
                          engine::RecordField{"Pre", &WindowPart::Pre}, engine::RecordField{"Dur", &WindowPart::Dur},
                          engine::RecordField{"Post", &WindowPart::Post}};
    }
};

class WindowPartsAnim : public engine::Component {
public:
    float DefaultDuration = 0.5f;
    engine::Ease DefaultEase = engine::Ease::OutBounce;
    bool Parallel = false;          // all parts start together
    std::vector<WindowPart> Parts;  // in play order
    engine::Sequence s;             // built at the last activation

protected:
    void OnEnable() override;
    void OnDisable() override { s.Kill(false); }

private:
    // Each sliding part's rest position, taken at its first activation: a window closed while its
    // parts still slide comes back to the same places, not to where the slide stopped.
    std::vector<std::optional<engine::Vec2>> rests_;
};

class TextEffects : public engine::Component {
public:
    float Delay = 0;           // seconds before the fade
    float FadeInDuration = 0;  // seconds; 0: no fade

protected:
    void Start() override;
};

} // namespace Solvane

namespace engine {
// Part kinds are written by name ("FromTop") in layout files.
template <> struct FieldCodec<Solvane::WindowAnimType> {
    static constexpr FieldKind kKind = FieldKind::Enum;
    static const EnumNames& Names() {
        static const EnumNames n = {{"ScaleIn", 0}, {"FromRight", 1}, {"FromLeft", 2}, {"FromTop", 3}, {"FromBottom", 4}, {"FadeIn", 5}};
        return n;
    }
    static Json Save(const Solvane::WindowAnimType& v, const SaveContext&, const EnumNames*) {
        for (auto& [n, i] : Names())
            if (i == static_cast<int>(v)) return n;
        return static_cast<int>(v);
    }
    static void Load(Solvane::WindowAnimType& m, const Json& j, LoadContext& c, const EnumNames*) {
        if (j.is_string()) {
            for (auto& [n, i] : Names())
                if (n == j.get<std::string>()) { m = static_cast<Solvane::WindowAnimType>(i); return; }
            c.Fail("has no part kind named '" + j.get<std::string>() + "'");
        }
        int i = 0;
        FieldCodec<int>::Load(i, j, c, nullptr);
        if (i < 0 || i > 5) c.Fail("has no part kind numbered " + std::to_string(i));
        m = static_cast<Solvane::WindowAnimType>(i);
    }
};
} // namespace engine
