// ScreenTweens.h: the few tweens the screens build their sequences from: a graphic's or a canvas
// group's alpha, a fill amount, a node's local scale and its x position. Each is targeted at
// the component it animates (TweenManager::Kill(target) stops it) and runs on unscaled time, so
// a paused game still animates its screens. Targets must outlive their tweens: the screens
// keep them in a list that is killed when they are left.
#pragma once

#include "engine/tween/Tween.h"

namespace engine::ui {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
}

namespace Solvane::ScreenTweens {

// The graphic's colour alpha to `to`.
engine::Tween Alpha(engine::ui::Graphic& graphic, float to, float duration);
// The group's alpha to `to`.
engine::Tween Alpha(engine::ui::CanvasGroup& group, float to, float duration);
// The image's fill amount to `to`.
engine::Tween Fill(engine::ui::Image& image, float to, float duration);
// The node's local scale (x and y) to `to`.
engine::Tween Scale(engine::ui::RectTransform& rect, float to, float duration);
// Only the local x scale.
engine::Tween ScaleX(engine::ui::RectTransform& rect, float to, float duration);
// The anchored x position to `to`.
engine::Tween MoveX(engine::ui::RectTransform& rect, float to, float duration);

} // namespace Solvane::ScreenTweens
