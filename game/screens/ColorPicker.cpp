/*
 * Runs the colour ring from press to answer and also draws its slice pictures. PickColorAsync
 * leaves a pending answer; a press stores its position, the ring's click handler turns that
 * position into a hole, slice or outside hit, and Close completes the answer and hides the picker.
 * Geometry lives in free functions that need no scene, and both the hit test and the drawing
 * measure angles with ClockwiseAngleFromUp, so a picture and its clickable area agree.
 */
#include "game/screens/ColorPicker.h"

#include "game/board/Colors.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace Solvane {

// ---------------------------------------------------------------------------------------------
// The ring's arithmetic
// ---------------------------------------------------------------------------------------------

float ClockwiseAngleFromUp(engine::Vec2 offset) {
    // atan2 of (x, y) is the clockwise angle from +y (y up).
    float a = std::atan2(offset.x, offset.y) * 180.0f / std::numbers::pi_v<float>;
    // atan2 gives -180 to 180 degrees, and the left half is negative: an offset of (-1, 0) gives
    // -90, which becomes 270.
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float. Turning it into 0 keeps
    // the result below 360.
    return a >= 360.0f ? 0.0f : a;
}

std::optional<int> RingSlice(float clockwiseDegrees, int sliceCount) {
    if (sliceCount <= 0 || !std::isfinite(clockwiseDegrees)) return std::nullopt;
    // fmod keeps the sign of its input, so -450 becomes -90 here and 270 after the next line.
    float a = std::fmod(clockwiseDegrees, 360.0f);
    if (a < 0) a += 360.0f;
    // One step from the angle to the index, in double: a whole-degree slice width (360 / n in
    // integers) would leave a sliver past the last slice when n does not divide 360, and no
    // width at all for n > 360.
    const int index = static_cast<int>(std::floor(static_cast<double>(a) * sliceCount / 360.0));
    // With 8 slices, 90 degrees gives 90 * 8 / 360 = 2, the third slice. The clamp catches an
    // angle that rounded up to 360 above, which would otherwise give index 8.
    return std::clamp(index, 0, sliceCount - 1);
}

RingHit HitRing(engine::Vec2 point, engine::Vec2 centre, float scaleFactor, float minDistance, float maxDistance,
                int sliceCount) {
    const engine::Vec2 d{point.x - centre.x, point.y - centre.y};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    // Both comparisons are strict, so a point exactly on either edge belongs to the ring. With
    // distances 60 and 200 and a scale of 2, the hole ends at 120 pixels and the ring at 400.
    if (distance < scaleFactor * minDistance) return {RingHit::Kind::Hole, -1};
    if (distance > scaleFactor * maxDistance) return {RingHit::Kind::Outside, -1};
    std::optional<int> slice = RingSlice(ClockwiseAngleFromUp(d), sliceCount);
    // A ring without slices reports Outside, so a click in its band closes the picker with no
    // colour and does not leave the caller waiting.
    if (!slice) return {RingHit::Kind::Outside, -1};
    return {RingHit::Kind::Slice, *slice};
}

// ---------------------------------------------------------------------------------------------
// Slices
// ---------------------------------------------------------------------------------------------

void ColorSliceUI::Paint() {
    // An assigned Image wins; otherwise the component on the slice's own object is used.
    engine::ui::Image* image = Image.Get() ? Image.Get() : Owner().GetComponent<engine::ui::Image>();
    if (!image) return;
    // The id is a plain int that scene data can set freely, so it is checked before the colour
    // lookup. A bad id leaves the image's colour as it was.
    if (!IsValidColorId(static_cast<ColorID>(ColorId))) {
        engine::Log::Warning("screens: colour slice " + Owner().Name() + " has colour id " + std::to_string(ColorId) +
                             ", outside -2..7");
        return;
    }
    image->color = Colors::GetByID(ColorId);
}

void AddColorRingSprites(int sliceCount) {
    using engine::ui::SpriteLibrary;
    if (sliceCount <= 0) return;
    const std::string stem = "color_slice_" + std::to_string(sliceCount) + "_";
    // Once per library (a cleared library is drawn again); asking the library by name would look
    // for a file first and warn that there is none.
    static std::map<int, uint64_t> drawnAt;  // slice count -> the library's generation after drawing
    if (auto it = drawnAt.find(sliceCount); it != drawnAt.end() && it->second == SpriteLibrary::Generation()) return;
    constexpr int kSize = 192;
    for (int i = 0; i < sliceCount; ++i) {
        engine::ui::Sprite s;
        s.name = stem + std::to_string(i);
        s.pixels = engine::Image(kSize, kSize);
        // Slice 1 of 8 runs from 45 to 90 degrees. With 0.8 degrees taken off at both ends, it is
        // painted from 45.8 to 89.2.
        const double from = 360.0 * i / sliceCount, to = 360.0 * (i + 1) / sliceCount;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Counts how many of the pixel's 4 x 4 sample points fall inside the slice, which
                // smooths the edges.
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        // Picture rows run down; the ring's angle is read with y up.
                        const float px = (float(x) + (float(sx) + 0.5f) / 4) / kSize - 0.5f;
                        const float py = 0.5f - (float(y) + (float(sy) + 0.5f) / 4) / kSize;
                        // Coordinates run from -0.5 to 0.5 across the picture, so the radii 0.3
                        // and 0.49 are fractions of its side, about 58 and 94 of 192 pixels.
                        const float r = std::sqrt(px * px + py * py);
                        const double a = ClockwiseAngleFromUp({px, py});
                        // A hair of gap between slices.
                        if (r >= 0.3f && r <= 0.49f && a >= from + 0.8 && a < to - 0.8) ++hits;
                    }
                // Coverage goes into alpha alone: 16 hits give 255, 8 hits give 127. The colour
                // stays white so that the tint set by ColorSliceUI::Paint shows through unchanged.
                s.pixels.Set(x, y, {255, 255, 255, uint8_t(hits * 255 / 16)});
            }
        SpriteLibrary::Add(std::move(s));
    }
    // Read after the last Add, so the stored generation already includes whatever change the
    // adding itself made.
    drawnAt[sliceCount] = SpriteLibrary::Generation();
}

// ---------------------------------------------------------------------------------------------
// The picker
// ---------------------------------------------------------------------------------------------

void ColorPicker::SingletonAwake() {
    // The handlers hold a Ref and test it on use, because a button may outlive the picker.
    engine::Ref<ColorPicker> self(this);
    auto bind = [self](const engine::Ref<engine::SceneObject>& o, void (*step)(ColorPicker&)) {
        if (auto* b = o.Get() ? o.Get()->GetComponent<engine::ui::Button>() : nullptr)
            b->onClick.Subscribe([self, step] {
                if (self) step(*self.Get());
            });
    };
    bind(Circle, [](ColorPicker& p) { p.CircleClick(); });
    bind(CloseButton, [](ColorPicker& p) { p.Close(); });
}

void ColorPicker::OnEnable() {
    engine::ui::EventSystem* events = engine::ui::EventSystem::Current();
    // A non-zero pressSub_ means the notice is already subscribed, so a repeated enable does not
    // add a second one.
    if (!events || pressSub_) return;
    engine::Ref<ColorPicker> self(this);
    pressSub_ = events->onAnyPointerDown.Subscribe([self](const engine::ui::PointerEventData& press) {
        if (self) self->lastClickPos = press.position;
    });
}

void ColorPicker::OnDisable() {
    if (engine::ui::EventSystem* events = engine::ui::EventSystem::Current(); events && pressSub_)
        (void)events->onAnyPointerDown.Unsubscribe(pressSub_);
    // Cleared even when there is no event system, otherwise the next OnEnable would take the old
    // id for a live subscription.
    pressSub_ = 0;
}

engine::Task<std::optional<int>> ColorPicker::PickColorAsync() {
    asyncRes_.reset();
    // A pick still pending is answered none: its caller must not wait for ever.
    if (task_) (void)task_->TrySetResult(std::nullopt);
    // The previous source has been answered above, so replacing it strands no caller. The new task
    // is taken before waiting, and Close answers it through task_.
    task_.emplace();
    engine::Task<std::optional<int>> answer = task_->GetTask();
    co_return co_await answer;
}

std::vector<ColorSliceUI*> ColorPicker::Slices() const { return Owner().GetComponentsInChildren<ColorSliceUI>(true); }

void ColorPicker::CircleClick() {
    // Without an assigned Circle the picker's own object serves as the ring.
    engine::SceneObject* ring = Circle.Get() ? Circle.Get() : &Owner();
    const auto* rect = ring->GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    const engine::Vec2 centre = rect->Resolve().WorldBounds().Center();
    engine::ui::Canvas* canvas = ring->GetComponentInParent<engine::ui::Canvas>();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // The same list gives the slice count and is indexed by the hit, so hit.slice always fits it.
    const std::vector<ColorSliceUI*> slices = Slices();
    const RingHit hit = HitRing(lastClickPos, centre, scale, float(MinClickDistance), float(MaxClickDistance),
                                static_cast<int>(slices.size()));
    switch (hit.kind) {
        // Returns without touching task_, so the pick stays pending and the ring stays open.
        case RingHit::Kind::Hole: return;
        case RingHit::Kind::Outside: Close(std::nullopt); return;
        case RingHit::Kind::Slice: Close(slices[static_cast<size_t>(hit.slice)]->ColorId); return;
    }
}

void ColorPicker::Close(std::optional<int> result) {
    asyncRes_ = result;
    // Closing is also allowed when no pick was ever started; then there is nothing to answer and
    // the picker is just hidden.
    if (task_) (void)task_->TrySetResult(asyncRes_);  // a second close finds it answered
    engine::Log::Info("color closed");
    Owner().SetActive(false);
}

bool AnswerShownRing(std::optional<int> colour) {
    ColorPicker* ring = ColorPicker::Instance.Get();
    // Requires a pending pick as well as a visible ring, so a ring that nobody waits on is left
    // alone and false is returned.
    if (!ring || !ring->Owner().ActiveInHierarchy() || !ring->Waiting()) return false;
    std::optional<int> answer;
    // The answer is taken from the slices actually present, so a colour that none of them offers
    // leaves it empty and closes the ring without a choice.
    for (const ColorSliceUI* slice : ring->Slices())
        if (colour && slice->ColorId == *colour) answer = slice->ColorId;
    if (colour && !answer) engine::Log::Warning("color ring: no slice offers colour " + std::to_string(*colour));
    ring->Close(answer);
    return true;
}

} // namespace Solvane
