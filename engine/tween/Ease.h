// Ease.h: easing curves for tweens.
//
// An ease maps the linear progress t of one loop (0 at the start, 1 at the end) to the eased
// progress used to mix the start and end values. The curves are the classic Penner ones; the
// back curves overshoot (values outside [0, 1]) and every curve gives exactly 0 at t = 0 and
// exactly 1 at t = 1. Times outside [0, 1] are clamped.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The easing curves. Unset is "no ease chosen" for settings that fall back to a default.
enum class Ease {
    Unset,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    InElastic, OutElastic, InOutElastic,
};

// The ease a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress of `ease` at linear progress `t` (clamped to [0, 1]); Unset counts as the default.
float EvaluateEase(Ease ease, float t);

// The curve's name as written in the enum ("OutBounce"); "Unset" for Unset.
std::string_view EaseName(Ease ease);

// The curve named `name`, matched without regard to case ("outquint", "OutQuint"); none when no
// curve has that name.
std::optional<Ease> ParseEase(std::string_view name);

} // namespace engine
