// UITestSupport.h: an engine with a hand-driven clock, the UI types registered, and small
// builders of canvases and elements for the UI tests.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIScreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace uitest {

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ui::RegisterUIComponents();
        engine::Log::SetEchoToStderr(false);
        engine::ui::UIScreen::SetSize(540, 960);
        engine::ui::UIInput::Clear();
        clock_ = std::make_shared<engine::ManualClock>(100.0);
        engine::EngineConfig cfg;
        cfg.clock = clock_;
        cfg.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<engine::Engine>(cfg);
        events_ = &engine::SceneObject::Create("EventSystem").AddComponent<engine::ui::EventSystem>();
    }
    void TearDown() override {
        engine_.reset();
        engine::ui::UIInput::Clear();
        engine::ui::UIScreen::Reset();
        engine::Log::SetEchoToStderr(true);
    }

    // A root canvas scaled to a reference resolution (match width 0 .. height 1).
    engine::SceneObject& MakeCanvas(const char* name, int sortingOrder = 0, engine::Vec2 reference = {600, 600},
                                    float match = 0) {
        engine::SceneObject& o = engine::SceneObject::Create(name);
        engine::ui::EnsureRect(o);
        o.AddComponent<engine::ui::Canvas>().sortingOrder = sortingOrder;
        auto& s = o.AddComponent<engine::ui::CanvasScaler>();
        s.uiScaleMode = engine::ui::ScaleMode::ScaleWithScreenSize;
        s.referenceResolution = reference;
        s.matchWidthOrHeight = match;
        return o;
    }
    // A child with a rectangle anchored (aMin..aMax), at `pos` with `size` beyond the anchors.
    static engine::SceneObject& MakeRect(engine::SceneObject& parent, const char* name, engine::Vec2 aMin,
                                         engine::Vec2 aMax, engine::Vec2 pos, engine::Vec2 size,
                                         engine::Vec2 pivot = {0.5f, 0.5f}) {
        engine::SceneObject& o = engine::SceneObject::Create(name, &parent);
        auto& r = engine::ui::EnsureRect(o);
        r.anchorMin = aMin;
        r.anchorMax = aMax;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        r.pivot = pivot;
        return o;
    }
    // A centred child of `size` with a flat image.
    static engine::ui::Image& MakeImage(engine::SceneObject& parent, const char* name, engine::Vec2 pos, engine::Vec2 size,
                                        engine::Color color = engine::Color::White()) {
        engine::SceneObject& o = MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
        auto& img = o.AddComponent<engine::ui::Image>();
        img.color = color;
        return img;
    }
    // Screen centre of an object's rectangle.
    static engine::Vec2 CentreOf(const engine::SceneObject& o) {
        return engine::ui::RectOf(o)->Resolve().WorldBounds().Center();
    }
    void Frames(int n = 1) { engine_->RunFrames(n); }

    std::shared_ptr<engine::ManualClock> clock_;
    std::unique_ptr<engine::Engine> engine_;
    engine::ui::EventSystem* events_ = nullptr;
};

} // namespace uitest
