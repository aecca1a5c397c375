// InputField.h: a one-line (or multi-line) text box fed by the platform's text input.
//
// A click focuses it (the event system's selected object); while focused it takes typed UTF-8
// (Text events) and the editing keys: Backspace removes the last character, Enter submits a
// single-line field (onSubmit, then onEndEdit, and the focus goes), Escape ends editing
// (onEndEdit). characterLimit counts characters, not bytes. Its textComponent shows the text and
// its placeholder shows while the text is empty. Typed text is repaired to valid UTF-8 and
// control characters are dropped.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace engine::ui {

enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

class InputField : public Selectable, public IPointerClickHandler, public ITextInputHandler {
public:
    Ref<Text> textComponent;              // shows the text
    Ref<Graphic> placeholder;             // shown while the text is empty
    std::string text;                     // the value
    int characterLimit = 0;               // 0: no limit
    LineType lineType = LineType::SingleLine;

    Event<const std::string&> onValueChanged;  // after every change of the text
    Event<const std::string&> onEndEdit;       // when editing ends (submit, escape, focus lost)
    Event<const std::string&> onSubmit;        // Enter on a single-line field

    // Replaces the text (limited), raising onValueChanged when it changed.
    void SetText(const std::string& value);
    bool IsFocused() const { return focused_; }
    // Focuses it (selects it in the event system) / drops the focus.
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnTextInput(const std::string& utf8) override;
    void OnEditKey(int key) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    void LateUpdate() override { Show(); }
    void OnDisable() override;

private:
    void Show();
    bool focused_ = false;  // has the focus
};

// Number of code points of valid UTF-8 text.
size_t CodePointCount(std::string_view utf8);

} // namespace engine::ui
