// RecordingGui.h: an immediate-mode GUI that records every primitive of a pass and answers from a
// script: a click at a point presses the button under it, and typing replaces the text of the
// field under a point (or the nth field of the pass), as a mouse and keyboard would.
#pragma once

#include "engine/imgui/ImmediateGui.h"
#include "framework/admin/UISegment.h"

#include <optional>
#include <string>
#include <vector>

namespace admintest {

struct GuiCall {
    enum Kind { Button, TextField, Label, Box, TextArea } kind;
    engine::GuiRect rect;
    std::string text;
    engine::GuiStyle style;
};

class RecordingGui : public engine::IImmediateGui {
public:
    float width = 1000, height = 1000;  // the screen

    float ScreenWidth() const override { return width; }
    float ScreenHeight() const override { return height; }
    void PushId(const void*) override { ++depth_; }
    void PopId() override { --depth_; }

    bool Button(const engine::GuiRect& r, std::string_view text, const engine::GuiStyle& style) override {
        calls.push_back({GuiCall::Button, r, std::string(text), style});
        // A click belongs to the first button under the point, as a press does: a button that
        // moves under the pointer later in the same pass is not pressed.
        if (clickAt_ && Contains(r, clickAt_->first, clickAt_->second)) {
            clickAt_.reset();
            return true;
        }
        return false;
    }
    std::string TextField(const engine::GuiRect& r, const std::string& text, const engine::GuiStyle& style,
                          const engine::GuiCharFilter&) override {
        calls.push_back({GuiCall::TextField, r, text, style});
        const int index = fieldIndex_++;
        if (typeAt_ && Contains(r, typeAt_->x, typeAt_->y)) return typeAt_->text;
        if (typeNth_ && typeNth_->first == index) return typeNth_->second;
        return text;
    }
    void Label(const engine::GuiRect& r, std::string_view text, const engine::GuiStyle& style) override {
        calls.push_back({GuiCall::Label, r, std::string(text), style});
    }
    void Box(const engine::GuiRect& r, const engine::GuiStyle& style) override {
        calls.push_back({GuiCall::Box, r, {}, style});
    }
    void TextArea(const engine::GuiRect& r, std::string_view text, const engine::GuiStyle& style) override {
        calls.push_back({GuiCall::TextArea, r, std::string(text), style});
    }

    // ---- Script (consumed by the next pass) ----
    void ClickAt(float x, float y) { clickAt_ = {{x, y}}; }
    void TypeAt(float x, float y, std::string text) { typeAt_ = Typing{x, y, std::move(text)}; }
    void TypeIntoField(int n, std::string text) { typeNth_ = {{n, std::move(text)}}; }

    // One pass over `root` with the script, then the script is spent.
    void Pass(Zantic::Zanlib::UISegment& root) {
        BeginScriptedPass();
        root.GuiPass(this);
        EndScriptedPass();
    }
    // Around a pass drawn by someone else (the console's OnGUI).
    void BeginScriptedPass() {
        calls.clear();
        fieldIndex_ = 0;
    }
    void EndScriptedPass() {
        clickAt_.reset();
        typeAt_.reset();
        typeNth_.reset();
    }

    // ---- Queries over the last pass ----
    std::vector<GuiCall> Of(GuiCall::Kind kind) const {
        std::vector<GuiCall> out;
        for (const auto& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    // The nth call of that kind with that text, or none.
    std::optional<GuiCall> Find(GuiCall::Kind kind, const std::string& text, int n = 0) const {
        for (const auto& c : calls)
            if (c.kind == kind && c.text == text && n-- == 0) return c;
        return std::nullopt;
    }
    bool Has(GuiCall::Kind kind, const std::string& text) const { return Find(kind, text).has_value(); }
    // Clicks the nth button with that text (as found in the last pass) in a pass over root.
    // Returns false when there was no such button.
    bool Click(Zantic::Zanlib::UISegment& root, const std::string& text, int n = 0) {
        auto b = Find(GuiCall::Button, text, n);
        if (!b) return false;
        ClickAt(b->rect.x + b->rect.width / 2, b->rect.y + b->rect.height / 2);
        Pass(root);
        return true;
    }
    // Types into the field drawn in `rect` in a pass over root.
    void Type(Zantic::Zanlib::UISegment& root, const engine::GuiRect& rect, std::string text) {
        TypeAt(rect.x + rect.width / 2, rect.y + rect.height / 2, std::move(text));
        Pass(root);
    }

    std::vector<GuiCall> calls;  // the last pass, in order

private:
    struct Typing {
        float x, y;
        std::string text;
    };
    static bool Contains(const engine::GuiRect& r, float x, float y) {
        return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    }
    std::optional<std::pair<float, float>> clickAt_;
    std::optional<Typing> typeAt_;
    std::optional<std::pair<int, std::string>> typeNth_;
    int fieldIndex_ = 0;
    int depth_ = 0;
};

} // namespace admintest
