// StateWidgets.h: small widgets bound to state properties, and the aspect keeper.
//
//   ToggleImageButton   a button that flips a bool state property and shows OnImage or OffImage.
//   StateBasedIntBadge  a text showing an int state property through a "{0}" template; hidden at
//                       0 with HideIfZero; punches its scale when the value changes.
//   StateIntDisplay     a text showing an int state property; with ChangeNotifications a copy of
//                       a note template flies up ("+3") or down ("-3") and fades on each change.
//   CanvasAspectFit     keeps a rectangle at the screen's aspect from its initial size (the
//                       horizontal axis scales the initial height, as shipped screens expect).
//
// Every subscription to a state property is released when the widget goes, since the state
// lives for the run and the widget only as long as its screen. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "framework/state/StateBase.h"

#include <functional>
#include <string>

namespace engine::ui {
class Button;
class Image;
class Text;
}

namespace Zantic::Zanlib {

class ToggleImageButton : public engine::Component {
public:
    std::string OnImage;                     // sprite while the property is true
    std::string OffImage;                    // sprite while it is false
    BoolStatePropertyRef state;              // the bound property
    engine::Ref<engine::ui::Image> image;    // its object's image
    engine::Ref<engine::ui::Button> button;  // its own button when unset

    void OnClick();
    void UpdateSprite();

protected:
    void Awake() override;
    void Start() override { UpdateSprite(); }
    void OnDestroy() override;

private:
    std::function<void()> unbind_;  // ends the property subscription
};

class StateBasedIntBadge : public engine::Component {
public:
    engine::Ref<engine::ui::Text> Text;   // its own text when unset
    IntStatePropertyRef StatePropertyRef; // the bound property
    bool HideIfZero = false;
    std::string TextTemplate;             // "{0}" for the value; empty: the text's own content when it has "{0}"

    void UpdateValue(int oldValue, int newValue);
    void PunchAnimation();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::function<void()> unbind_;
};

class StateIntDisplay : public engine::Component {
public:
    IntStatePropertyRef StatePropertyRef;                 // the bound property
    bool HideIfZero = false;
    bool ChangeNotifications = false;                     // fly a note on each change
    engine::Ref<engine::SceneObject> ChangeNotificationTemplate;  // the note, copied under the text
    engine::Vec3 changeNotificationStartPosShift{};       // the note's local start position
    float changeNotificationsFlightDelta = 1;             // vertical flight, world units
    float changeNotificationsFlightDuration = 1;          // seconds

    void UpdateValue(int oldValue, int newValue);
    void PunchAnimation();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::ui::Text> text_;  // its own text
    std::function<void()> unbind_;
};

enum class AspectAxis { Horizontal = 0, Vertical = 1 };

class CanvasAspectFit : public engine::Component {
public:
    bool UpdateDuringRun = false;          // refit every frame
    AspectAxis FixedAxis = AspectAxis::Vertical;

    void UpdateSize();
    engine::Vec2 InitialSize() const { return initialSize_; }

protected:
    void Awake() override;
    void Update() override {
        if (UpdateDuringRun) UpdateSize();
    }

private:
    engine::Vec2 initialSize_;  // the rectangle's size at creation
};

// "{0}" in `templ` replaced by `value` everywhere.
std::string FormatIntTemplate(const std::string& templ, int value);

} // namespace Zantic::Zanlib
