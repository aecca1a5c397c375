/*
 * Keeps a string value in step with its label and placeholder while the field has focus. Typed
 * text and editing keys both end in SetText, which cleans, limits, shows and then announces the
 * value. Focus goes through the event system when there is one, and OnSelect and OnDeselect hold
 * the actual focus state.
 */
#include "engine/ui/InputField.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/core/Utf8.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

size_t CodePointCount(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

// The first `limit` code points of `s` (all of it for limit <= 0).
std::string Limit(const std::string& s, int limit) {
    if (limit <= 0) return s;
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Cuts where the next code point begins, so no character is split: limit 2 on "aéb"
            // returns at byte 3 with "aé".
            if (count == size_t(limit)) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

// Typed text without control characters (a newline only where the field takes one).
std::string Clean(const std::string& typed, bool newlines) {
    std::string out;
    for (char c : engine::Utf8::Repair(typed)) {
        // Unsigned, because bytes of multi-byte characters could be negative as char and be
        // dropped as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && !(newlines && c == '\n')) continue;
        if (u == 0x7F) continue;
        out += c;
    }
    return out;
}

} // namespace

void InputField::SetText(const std::string& value) {
    const std::string limited = Limit(Clean(value, lineType == LineType::MultiLineNewline), characterLimit);
    // Text that is cut back to the same value, as when typing at the limit, raises no event.
    if (limited == text) return;
    text = limited;
    Show();
    onValueChanged.Invoke(text);
}

void InputField::Show() {
    if (Text* t = textComponent.Get()) t->text = text;
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text.empty());
}

void InputField::ActivateInputField() {
    if (EventSystem* es = EventSystem::Current()) es->SetSelected(&Owner());
    else OnSelect();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    if (EventSystem* es = EventSystem::Current(); es && es->Selected() == &Owner()) es->SetSelected(nullptr);
    else OnDeselect();
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    ActivateInputField();
}

void InputField::OnSelect() {
    if (!IsInteractable()) return;
    focused_ = true;
}

void InputField::OnDeselect() {
    // Guards against a second onEndEdit for the same edit.
    if (!focused_) return;
    // Cleared before the event, so a listener that calls DeactivateInputField returns at once.
    focused_ = false;
    onEndEdit.Invoke(text);
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!focused_ || !IsInteractable()) return;
    SetText(text + Clean(utf8, lineType == LineType::MultiLineNewline));
}

void InputField::OnEditKey(int key) {
    if (!focused_) return;
    switch (static_cast<EditKey>(key)) {
    case EditKey::Backspace:
    case EditKey::Delete:
        // Both keys remove the last whole code point, as there is no caret.
        if (!text.empty()) SetText(text.substr(0, text.size() - LastCodePointLength(text)));
        break;
    case EditKey::Enter:
        if (lineType == LineType::MultiLineNewline) {
            SetText(text + "\n");
            break;
        }
        // MultiLineSubmit also comes here; submitting before the focus is dropped puts onSubmit
        // ahead of onEndEdit.
        onSubmit.Invoke(text);
        DeactivateInputField();
        break;
    case EditKey::Escape: DeactivateInputField(); break;
    }
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

} // namespace engine::ui
