/*
 * One function describes each UI component type to the component registry: its type name, its
 * fields as member pointers, and the names of its enum values. Fields inherited from Selectable or
 * Graphic are added by two shared templates, so every derived widget exposes them under the same
 * names. The strings are what layout files contain, so changing one here means changing the files
 * that use it. A public member that is not listed here is not known to the registry through this
 * code.
 */
#include "engine/ui/UIComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

namespace {

// The numbers run row by row, three columns to a row, so a value is row * 3 + column:
// "MiddleRight" is 1 * 3 + 2 = 5. Text and the three layout groups share this table, which keeps
// their alignment names the same.
const EnumNames kTextAnchor = {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
                               {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                               {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}};
// The numbers must equal those of the Transition enum, as the ones below must equal those of
// NavigationMode; a value added to either enum needs its name added here too.
const EnumNames kTransition = {{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}, {"Animation", 3}};
const EnumNames kNavigation = {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Automatic", 3}, {"Explicit", 4}};

// T must derive from Selectable: the member pointers name the base class and convert to the
// derived type. A field added here reaches Selectable, Button, Toggle and InputField together.
template <typename T> void AddSelectableFields(ComponentTypeBuilder<T>& b) {
    b.Field("interactable", &Selectable::interactable)
        .EnumField("transition", &Selectable::transition, kTransition)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("colors", &Selectable::colors)
        .Field("spriteState", &Selectable::spriteState)
        .EnumField("navigationMode", &Selectable::navigationMode, kNavigation);
}

// The same scheme for types derived from Graphic, used by Image, RawImage and Text.
template <typename T> void AddGraphicFields(ComponentTypeBuilder<T>& b) {
    b.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

} // namespace

void RegisterUIComponents() {
    auto& r = ComponentRegistry::Instance();
    // RectTransform stands for the whole set: it is registered first and looked for here, so a
    // second call returns before registering anything twice. Registering it elsewhere beforehand
    // would make this function skip all the other types.
    if (r.Find<RectTransform>()) return;
    r.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    r.Register<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .EnumField("renderMode", &Canvas::renderMode, {{"ScreenSpaceOverlay", 0}, {"WorldSpace", 2}});
    r.Register<CanvasScaler>("CanvasScaler")
        .EnumField("uiScaleMode", &CanvasScaler::uiScaleMode, {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}})
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    r.Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // Has no fields, but is registered so that files can name the type.
    r.Register<RectMask2D>("RectMask2D");

    // Kept in a variable because the helper takes the builder by non-const reference, which a
    // temporary cannot bind to. The widgets below that share fields do the same.
    auto image = r.Register<Image>("Image");
    AddGraphicFields(image);
    image.Field("sprite", &Image::sprite)
        .EnumField("type", &Image::type, {{"Simple", 0}, {"Sliced", 1}, {"Filled", 3}})
        .EnumField("fillMethod", &Image::fillMethod, {{"Horizontal", 0}, {"Vertical", 1}})
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillCenter", &Image::fillCenter)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    auto raw = r.Register<RawImage>("RawImage");  // its texture is set in code
    AddGraphicFields(raw);
    auto text = r.Register<Text>("Text");
    AddGraphicFields(text);
    // Both overflow enums use the name "Overflow" for 1 but differ at 0, so each has its own list.
    text.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .EnumField("fontStyle", &Text::fontStyle, {{"Normal", 0}, {"Bold", 1}})
        .EnumField("alignment", &Text::alignment, kTextAnchor)
        .EnumField("horizontalOverflow", &Text::horizontalOverflow, {{"Wrap", 0}, {"Overflow", 1}})
        .EnumField("verticalOverflow", &Text::verticalOverflow, {{"Truncate", 0}, {"Overflow", 1}})
        .Field("lineSpacing", &Text::lineSpacing);

    // Only the two settings of the dip are listed; the recorded triggers are run-time state and
    // stay out.
    r.Register<Animator>("Animator").Field("pressedScale", &Animator::pressedScale).Field("duration", &Animator::duration);
    auto sel = r.Register<Selectable>("Selectable");
    AddSelectableFields(sel);
    // Adds nothing to the shared fields: onClick is an event, not a registered field, so its
    // listeners are attached in code.
    auto button = r.Register<Button>("Button");
    AddSelectableFields(button);
    auto toggle = r.Register<Toggle>("Toggle");
    AddSelectableFields(toggle);
    // The graphic here is the one shown while the toggle is on, separate from the shared
    // targetGraphic that displays the selection state.
    toggle.Field("isOn", &Toggle::isOn).Field("graphic", &Toggle::graphic);
    auto input = r.Register<InputField>("InputField");
    AddSelectableFields(input);
    // These two are references to other components, while "text" is the field's own value.
    input.Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("text", &InputField::text)
        .Field("characterLimit", &InputField::characterLimit)
        .EnumField("lineType", &InputField::lineType, {{"SingleLine", 0}, {"MultiLineSubmit", 1}, {"MultiLineNewline", 2}});
    r.Register<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .EnumField("movementType", &ScrollRect::movementType, {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}})
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);

    r.Register<LayoutElement>("LayoutElement")
        .Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight);
    // The vertical group lists the force-expand flag for width and the horizontal group the one
    // for height, so each offers only the axis across its direction.
    r.Register<VerticalLayoutGroup>("VerticalLayoutGroup")
        .Field("padding", &VerticalLayoutGroup::padding)
        .Field("spacing", &VerticalLayoutGroup::spacing)
        .EnumField("childAlignment", &VerticalLayoutGroup::childAlignment, kTextAnchor)
        .Field("childControlWidth", &VerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &VerticalLayoutGroup::childControlHeight)
        .Field("childForceExpandWidth", &VerticalLayoutGroup::childForceExpandWidth);
    r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup")
        .Field("padding", &HorizontalLayoutGroup::padding)
        .Field("spacing", &HorizontalLayoutGroup::spacing)
        .EnumField("childAlignment", &HorizontalLayoutGroup::childAlignment, kTextAnchor)
        .Field("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalLayoutGroup::childControlHeight)
        .Field("childForceExpandHeight", &HorizontalLayoutGroup::childForceExpandHeight);
    // Takes a cellSize in place of the child control and expand flags of the other two groups.
    r.Register<GridLayoutGroup>("GridLayoutGroup")
        .Field("padding", &GridLayoutGroup::padding)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .EnumField("childAlignment", &GridLayoutGroup::childAlignment, kTextAnchor)
        .EnumField("constraint", &GridLayoutGroup::constraint, {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}})
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
    // One table serves both axes, so width and height accept the same names.
    const EnumNames fit = {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}};
    r.Register<ContentSizeFitter>("ContentSizeFitter")
        .EnumField("horizontalFit", &ContentSizeFitter::horizontalFit, fit)
        .EnumField("verticalFit", &ContentSizeFitter::verticalFit, fit);

    // Registered by name alone, like RectMask2D.
    r.Register<EventTrigger>("EventTrigger");
    r.Register<EventSystem>("EventSystem")
        .Field("dragThreshold", &EventSystem::dragThreshold)
        .Field("multiClickInterval", &EventSystem::multiClickInterval);
}

} // namespace engine::ui
