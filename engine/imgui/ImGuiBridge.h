// ImGuiBridge.h: Dear ImGui (1.86, legacy IO) as the engine's immediate-mode GUI. It takes the
// window's SDL events, runs one ImGui frame per engine frame inside a full-screen window without
// decoration or background, draws the primitives with our styles, and hands ImGui's draw lists to
// the Renderer as textured screen meshes under the Renderer's clip rectangle (the font atlas is a
// Renderer texture), so it draws on whichever backend the Renderer uses.
//
//   ImGuiBridge gui;
//   while (running) {
//       while (SDL_PollEvent(&e)) gui.ProcessEvent(e);
//       gui.NewFrame(dt, width, height);
//       console.OnGUI(gui);
//       gui.Render(renderer);        // after the game's drawing, before Present
//   }
//
// Input: 1.86 polls button and key states once per frame, so a press and release that arrive
// between two frames would be lost; events are queued and at most one button change (after which
// the pointer stays put until the next frame) and one change of each key are applied per frame. Mouse clicks (press and release close together in place
// and time) are also reported as taps, and the console key and fingers down are tracked, for the
// console's opening gesture.
//
// Controls are told apart by the pushed id path and their order of call under it (ImGui ids),
// never by their text. One bridge per window; main thread only.
#pragma once

#include "engine/imgui/ImmediateGui.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

union SDL_Event;
struct ImGuiContext;
struct ImFont;

namespace engine {

class Renderer;

class ImGuiBridge : public IImmediateGui {
public:
    // Loads DejaVu Sans (regular and bold) at `fontSize` pixels; ImGui's built-in font when the
    // files are missing.
    explicit ImGuiBridge(float fontSize = 20);
    ~ImGuiBridge() override;
    ImGuiBridge(const ImGuiBridge&) = delete;
    ImGuiBridge& operator=(const ImGuiBridge&) = delete;

    // ---- Input ----
    // Queues one window event; returns whether the GUI wanted it in the last frame (mouse over a
    // control or a field being edited).
    bool ProcessEvent(const SDL_Event& event);
    // The modifier keys in force with a key event.
    struct KeyModifiers {
        bool ctrl = false, shift = false, alt = false, super = false;
        bool operator==(const KeyModifiers&) const = default;
    };
    // Input without SDL (tests, recordings): pointer position, a button, a key, typed text.
    void MouseMove(float x, float y);
    void MouseButton(int button, bool down);
    // A key change; the modifiers in force with it are those held after it, unless given (SDL
    // gives them with every key event, also when no event of the modifier key itself came).
    void Key(int scancode, bool down, std::optional<KeyModifiers> modifiers = std::nullopt);
    void Text(const std::string& utf8);
    // Taps since the last call, in screen pixels.
    std::vector<Vec2> TakeTaps();
    // Touch points down now (a held left mouse button counts as one).
    int FingersDown() const;
    // Whether a key (SDL scancode) is held now.
    bool KeyHeld(int scancode) const { return keysHeld_.count(scancode) > 0; }
    // The GUI uses the pointer or the keyboard (a control is hovered or active).
    bool WantsInput() const { return wantsInput_; }

    // ---- Frame ----
    // Applies the queued input and starts a frame over a screen of that size.
    void NewFrame(float deltaSeconds, float screenWidth, float screenHeight);
    // Ends the frame and draws it (also when nothing was drawn).
    void Render(Renderer& renderer);

    // ---- IImmediateGui ----
    float ScreenWidth() const override;
    float ScreenHeight() const override;
    void PushId(const void* id) override;
    void PopId() override;
    bool Button(const GuiRect& rect, std::string_view text, const GuiStyle& style) override;
    std::string TextField(const GuiRect& rect, const std::string& text, const GuiStyle& style,
                          const GuiCharFilter& filter = {}) override;
    void Label(const GuiRect& rect, std::string_view text, const GuiStyle& style) override;
    void Box(const GuiRect& rect, const GuiStyle& style) override;
    void TextArea(const GuiRect& rect, std::string_view text, const GuiStyle& style) override;

    // The colour of text whose style gives none.
    static constexpr Color kDefaultTextColor{0.12f, 0.12f, 0.12f, 1};

private:
    struct InputEvent {
        enum Kind { Move, Button, Key, Text, Wheel } kind;
        float x = 0, y = 0;  // Move: position; Wheel: (horizontal, vertical)
        int code = 0;        // Button: 0 left, 1 right, 2 middle; Key: scancode
        bool down = false;
        std::string text;
        KeyModifiers modifiers; // Key, Text: the modifiers in force with it
    };
    KeyModifiers HeldModifiers() const;  // of the keys held now
    void ApplyQueuedInput();
    void Use() const;
    int NextCallId();
    ImFont* FontFor(const GuiStyle& style) const;
    void DrawStyledText(const GuiRect& rect, std::string_view text, const GuiStyle& style);

    ImGuiContext* context_ = nullptr;       // this bridge's ImGui state
    ImFont* regular_ = nullptr;             // DejaVu Sans (or ImGui's own font)
    ImFont* bold_ = nullptr;                // DejaVu Sans Bold (or the regular one)
    float fontSize_;                        // the fonts' pixel size
    Texture fontTexture_;                   // the atlas on the renderer it was last drawn with
    const Renderer* fontTextureOwner_ = nullptr;  // that renderer
    std::deque<InputEvent> queue_;          // input not yet applied
    std::vector<int> callIds_{0};           // next call index at each id level
    int pushedIds_ = 0;                     // PushId levels open in this frame
    bool inFrame_ = false;                  // between NewFrame and Render
    bool wantsInput_ = false;               // the last frame's answer
    std::set<int> keysHeld_;                // scancodes down now
    std::set<long long> fingers_;           // touch points down now
    bool leftDown_ = false;                 // the left mouse button is down
    Vec2 pointer_;                          // last pointer position
    Vec2 pressPos_;                         // where the left button went down
    double pressTime_ = 0;                  // when, in seconds
    double clock_ = 0;                      // seconds of frames so far
    std::vector<Vec2> taps_;                // taps not yet taken
};

} // namespace engine
