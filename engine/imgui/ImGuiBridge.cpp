// ImGuiBridge.cpp: input feeding, the frame, the primitives and the hand-over of ImGui's draw
// lists to the Renderer.
#include "engine/imgui/ImGuiBridge.h"

#include "engine/imgui/RichText.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

namespace engine {

namespace {

// Runs a Dear ImGui context as the engine's immediate-mode GUI. Input calls and SDL events go into
// a queue; NewFrame applies as much of it as one frame can show and opens a single window over the
// whole display. Primitives such as Button and TextField then place controls at absolute
// rectangles, and Render closes the frame and passes ImGui's triangles to the Renderer as meshes.
// Control ids come from counting calls, so the order of calls should stay the same from frame to
// frame. The primitives need an open frame and this context as ImGui's current one.
ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
ImVec4 ToImVec4(Color c) { return ImVec4(c.r, c.g, c.b, c.a); }

// A tap: the left button released within this distance and time of its press.
constexpr float kTapSlopPx = 12;
constexpr double kTapSeconds = 0.6;

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

ImGuiBridge::ImGuiBridge(float fontSize) : fontSize_(fontSize) {
    // ImGui works on one global current context. The one found here is put back at the end, so
    // creating a second bridge does not redirect the first; with none before, the new context
    // stays current.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini beside the program
    io.LogFilename = nullptr;
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    // Legacy key map: the key array is indexed by SDL scancode.
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;

    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 0;
    style.FrameRounding = 0;
    style.Colors[ImGuiCol_Text] = ToImVec4(kDefaultTextColor);

    const std::string regular = Font::DefaultPath(false), bold = Font::DefaultPath(true);
    std::error_code ec;
    // The file is looked for first because ImGui may assert on a font it cannot open; with the
    // error code, a failed lookup counts as missing and does not throw. The regular face falls
    // back to ImGui's built-in font and the bold face to the regular one, so neither pointer stays
    // null.
    if (std::filesystem::exists(regular, ec)) regular_ = io.Fonts->AddFontFromFileTTF(regular.c_str(), fontSize_);
    if (!regular_) regular_ = io.Fonts->AddFontDefault();
    if (std::filesystem::exists(bold, ec)) bold_ = io.Fonts->AddFontFromFileTTF(bold.c_str(), fontSize_);
    if (!bold_) bold_ = regular_;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas; NewFrame needs it built
    ImGui::SetCurrentContext(previous ? previous : context_);
}

ImGuiBridge::~ImGuiBridge() {
    if (!context_) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::DestroyContext(context_);
    // A different context that was current stays so. If ours was the current one there is nothing
    // to restore, since it has just been freed.
    if (previous != context_) ImGui::SetCurrentContext(previous);
}

// NewFrame and Render call this themselves; the primitives do not, so code that switches contexts
// in mid-frame must switch back before drawing.
void ImGuiBridge::Use() const { ImGui::SetCurrentContext(context_); }

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------

void ImGuiBridge::MouseMove(float x, float y) {
    // pointer_ follows at once and serves tap detection, while ImGui sees the move only when
    // NewFrame reaches it in the queue.
    pointer_ = {x, y};
    queue_.push_back({InputEvent::Move, x, y});
}

void ImGuiBridge::MouseButton(int button, bool down) {
    // Buttons are 0 left, 1 right and 2 middle, ImGui's numbering. The -1 that ProcessEvent passes
    // for other buttons ends here.
    if (button < 0 || button > 2) return;
    if (button == 0) {
        // Only a real change of state counts: a second press without a release does not restart
        // the tap, and a stray release makes none.
        if (down && !leftDown_) {
            pressPos_ = pointer_;
            // clock_ advances only in NewFrame, so tap times are sums of frame times; a press and
            // release between two frames are zero seconds apart.
            pressTime_ = clock_;
        } else if (!down && leftDown_) {
            // Each axis is checked by itself. Pressed at (100, 100), a release at (112, 112) is a
            // tap and is stored at the release point, while one at (113, 100) is not.
            const Vec2 d = pointer_ - pressPos_;
            if (std::abs(d.x) <= kTapSlopPx && std::abs(d.y) <= kTapSlopPx && clock_ - pressTime_ <= kTapSeconds)
                taps_.push_back(pointer_);
        }
        leftDown_ = down;
    }
    queue_.push_back({InputEvent::Button, 0, 0, button, down});
}

void ImGuiBridge::Key(int scancode, bool down, std::optional<KeyModifiers> modifiers) {
    // Scancode 0 is SDL's unknown key, and 512 is the size of ImGui's legacy KeysDown array, which
    // ApplyQueuedInput indexes without a further check.
    if (scancode <= 0 || scancode >= 512) return;
    // Updated before HeldModifiers is asked below, so pressing ctrl already carries ctrl and
    // releasing it no longer does. Modifiers passed by the caller take precedence.
    if (down) keysHeld_.insert(scancode);
    else keysHeld_.erase(scancode);
    InputEvent ev{InputEvent::Key, 0, 0, scancode, down};
    ev.modifiers = modifiers.value_or(HeldModifiers());
    queue_.push_back(std::move(ev));
}

void ImGuiBridge::Text(const std::string& utf8) {
    InputEvent ev{InputEvent::Text, 0, 0, 0, false, utf8};
    // The modifiers are taken now and travel with the text, as the keys may have changed by the
    // time the queue is applied.
    ev.modifiers = HeldModifiers();
    queue_.push_back(std::move(ev));
}

ImGuiBridge::KeyModifiers ImGuiBridge::HeldModifiers() const {
    auto held = [this](int a, int b) { return KeyHeld(a) || KeyHeld(b); };
    // Filled by position: ctrl, shift, alt, super. ProcessEvent builds its KeyModifiers in the
    // same order, so reordering the fields means changing both places.
    return {held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL), held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT),
            held(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT), held(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI)};
}

bool ImGuiBridge::ProcessEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION: MouseMove(float(e.motion.x), float(e.motion.y)); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL numbers middle before right and ImGui right before middle, hence the explicit
        // mapping.
        const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                      : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        // The move goes first, so the press lands at the event's own position even when no motion
        // event came before it.
        MouseMove(float(e.button.x), float(e.button.y));
        MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL: queue_.push_back({InputEvent::Wheel, float(e.wheel.x), float(e.wheel.y)}); break;
    case SDL_TEXTINPUT: Text(e.text.text); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The event's own modifier state: a shortcut sent to the window may come without any
        // event of its modifier key, and its key change may be applied frames later.
        const Uint16 mod = e.key.keysym.mod;
        Key(int(e.key.keysym.scancode), e.type == SDL_KEYDOWN,
            KeyModifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0});
        break;
    }
    // Fingers are only counted here, for FingersDown; they queue no pointer input.
    case SDL_FINGERDOWN: fingers_.insert(static_cast<long long>(e.tfinger.fingerId)); break;
    case SDL_FINGERUP: fingers_.erase(static_cast<long long>(e.tfinger.fingerId)); break;
    default: return false;
    }
    // The answer dates from the last Render, which noted whether an item was hovered or active;
    // this event is still waiting in the queue. Event types not handled above give false.
    return wantsInput_;
}

std::vector<Vec2> ImGuiBridge::TakeTaps() {
    std::vector<Vec2> out;
    // The swap leaves taps_ empty, so each tap is handed out once.
    out.swap(taps_);
    return out;
}

int ImGuiBridge::FingersDown() const {
    const int touches = int(fingers_.size());
    // The larger of the two and not their sum, because SDL can also report a touch as a left
    // button press: one finger with its emulated press gives 1, not 2.
    return std::max(touches, leftDown_ ? 1 : 0);
}

void ImGuiBridge::ApplyQueuedInput() {
    ImGuiIO& io = ImGui::GetIO();
    bool buttonChanged = false;
    std::set<int> keysChanged;
    std::optional<KeyModifiers> frameModifiers;  // of the key changes applied in this frame
    // Events are applied from the front until one has to wait for the next frame; it and all
    // behind it stay queued, so their order is kept. A move, a press and a release that arrive
    // together take two frames: the first applies the move and the press, the second the release.
    // Without this ImGui would see only the final state and miss the click.
    while (!queue_.empty()) {
        InputEvent& ev = queue_.front();
        // After a button change the pointer stays put for the rest of the frame: a release must
        // be seen over the control it was pressed on, whatever the pointer did next.
        if (buttonChanged && (ev.kind == InputEvent::Button || ev.kind == InputEvent::Move)) break;
        if (ev.kind == InputEvent::Button) {
            buttonChanged = true;
            io.MouseDown[ev.code] = ev.down;
        } else if (ev.kind == InputEvent::Key || ev.kind == InputEvent::Text) {
            // A frame sees one modifier state: a key change or text under other modifiers waits
            // for the next frame (ImGui drops text typed under ctrl), as does a second change of
            // the same key.
            if (frameModifiers && *frameModifiers != ev.modifiers) break;
            if (ev.kind == InputEvent::Key && !keysChanged.insert(ev.code).second) break;
            frameModifiers = ev.modifiers;
            io.KeyCtrl = ev.modifiers.ctrl;
            io.KeyShift = ev.modifiers.shift;
            io.KeyAlt = ev.modifiers.alt;
            io.KeySuper = ev.modifiers.super;
            if (ev.kind == InputEvent::Key) io.KeysDown[ev.code] = ev.down;
            else io.AddInputCharactersUTF8(ev.text.c_str());
        } else if (ev.kind == InputEvent::Move) {
            io.MousePos = ImVec2(ev.x, ev.y);
        } else if (ev.kind == InputEvent::Wheel) {
            // Added up, so several wheel events in one frame count in full; ImGui clears both
            // values at the end of the frame.
            io.MouseWheelH += ev.x;
            io.MouseWheel += ev.y;
        }
        queue_.pop_front();
    }
    // A frame without key changes or text sees the modifier keys held.
    if (!frameModifiers) {
        // Reads the keys already applied to ImGui and not keysHeld_, which can be ahead of the
        // queue: a ctrl press waiting behind a button release is in keysHeld_ but not yet due.
        auto down = [&io](int a, int b) { return io.KeysDown[a] || io.KeysDown[b]; };
        io.KeyCtrl = down(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
        io.KeyShift = down(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
        io.KeyAlt = down(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
        io.KeySuper = down(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI);
    }
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

void ImGuiBridge::NewFrame(float deltaSeconds, float width, float height) {
    Use();
    // The old frame is closed in ImGui's order: ids pushed inside the window are popped before
    // End, and End comes before EndFrame. Its drawing is dropped.
    if (inFrame_) {  // a frame that was never rendered
        while (pushedIds_ > 0) PopId();
        ImGui::End();
        ImGui::EndFrame();
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(std::max(1.0f, width), std::max(1.0f, height));
    // ImGui needs a time step above zero, so zero, negative, tiny and non-finite values all become
    // 0.0001 seconds.
    io.DeltaTime = std::isfinite(deltaSeconds) && deltaSeconds > 1e-4f ? deltaSeconds : 1e-4f;
    clock_ += io.DeltaTime;
    // Must come before ImGui::NewFrame, which works out clicks and hovering from the state set
    // here.
    ApplyQueuedInput();
    ImGui::NewFrame();
    // The window starts at (0, 0) and has neither decoration nor padding, so the rectangles given
    // to the primitives are screen positions.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##engine_gui", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing);
    // The numbering restarts at 0 with a single level, so a control called at the same place in
    // the order gets the same id as in the last frame. ImGui needs that to link a press with its
    // later release.
    callIds_.assign(1, 0);
    pushedIds_ = 0;
    inFrame_ = true;
}

void ImGuiBridge::Render(Renderer& renderer) {
    if (!inFrame_) return;
    Use();
    while (pushedIds_ > 0) PopId();  // levels left open by a failed pass
    // Asked while the frame is still open; ProcessEvent returns this until the next Render.
    wantsInput_ = ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive();
    ImGui::End();
    ImGui::Render();
    inFrame_ = false;

    // The atlas is uploaded once and kept. Another renderer, or a texture that is no longer valid,
    // causes a new upload.
    if (fontTextureOwner_ != &renderer || !fontTexture_.Valid()) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        Image atlas(w, h);
        std::copy(pixels, pixels + size_t(w) * size_t(h) * 4, atlas.rgba.begin());
        fontTexture_ = renderer.CreateTexture(atlas);
        fontTextureOwner_ = &renderer;
    }
    Material material;
    material.blend = BlendMode::Alpha;
    material.texture = &fontTexture_;

    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    // Saved before the loop, since each command sets its own clip rectangle; the caller's clip, or
    // its absence, is put back at the end.
    const std::optional<PixelRect> outerClip = renderer.ClipRect();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            // ImGui gives the corners and PixelRect wants a corner and a size: (10, 20, 110, 70)
            // with the display at 0 becomes x 10, y 20, width 100, height 50.
            PixelRect clip{cmd.ClipRect.x - data->DisplayPos.x, cmd.ClipRect.y - data->DisplayPos.y,
                           cmd.ClipRect.z - cmd.ClipRect.x, cmd.ClipRect.w - cmd.ClipRect.y};
            if (outerClip) {  // within the caller's clip, if one was set
                // The overlap of both rectangles. A clip from x 10 to 110 within an outer one from
                // 60 to 200 leaves 60 to 110, a width of 50. Without any overlap the size is zero
                // or negative and the command is skipped below.
                const float x0 = std::max(clip.x, outerClip->x), y0 = std::max(clip.y, outerClip->y);
                const float x1 = std::min(clip.x + clip.width, outerClip->x + outerClip->width);
                const float y1 = std::min(clip.y + clip.height, outerClip->y + outerClip->height);
                clip = {x0, y0, x1 - x0, y1 - y0};
            }
            if (!(clip.width > 0 && clip.height > 0)) continue;
            Mesh mesh;
            mesh.vertices.reserve(cmd.ElemCount);
            mesh.indices.reserve(cmd.ElemCount);
            // The shared vertices are unrolled: each index yields its own vertex, and the new
            // indices simply count 0, 1, 2 and so on. The mesh therefore holds just what this
            // command uses, without ImGui's vertex and index offsets.
            for (unsigned k = 0; k < cmd.ElemCount; ++k) {
                const ImDrawVert& v = list->VtxBuffer[int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)])];
                // In ImGui's default packing red is the lowest byte and alpha the highest, hence
                // the shifts by 0, 8, 16 and 24.
                const ImU32 c = v.col;
                mesh.vertices.push_back({Vec3(v.pos.x - data->DisplayPos.x, v.pos.y - data->DisplayPos.y, 0),
                                         Color::FromBytes(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)),
                                         Vec2(v.uv.x, 1 - v.uv.y)});  // our v points up
                mesh.indices.push_back(k);
            }
            renderer.SetClipRect(clip);
            renderer.DrawScreenMesh(mesh, material);
        }
    }
    renderer.SetClipRect(outerClip);
}

// ---------------------------------------------------------------------------------------------
// Ids
// ---------------------------------------------------------------------------------------------

float ImGuiBridge::ScreenWidth() const { return ImGui::GetCurrentContext() == context_ ? ImGui::GetIO().DisplaySize.x : 0; }
// Gives 0 while another context is current, as that one's display size would be wrong here;
// otherwise the height set by the last NewFrame.
float ImGuiBridge::ScreenHeight() const { return ImGui::GetCurrentContext() == context_ ? ImGui::GetIO().DisplaySize.y : 0; }

void ImGuiBridge::PushId(const void* id) {
    ImGui::PushID(id);
    // Each level has its own counter. With one PushId per list row, an extra button in one row
    // does not shift the ids in the others.
    callIds_.push_back(0);
    ++pushedIds_;
}

void ImGuiBridge::PopId() {
    // A surplus call is ignored, which keeps the bottom counter in place for NextCallId.
    if (pushedIds_ <= 0) return;
    ImGui::PopID();
    callIds_.pop_back();
    --pushedIds_;
}

// Returns the number and then raises it. Each primitive takes one before any early return, so a
// control that is skipped for its size does not change the ids of those after it.
int ImGuiBridge::NextCallId() { return callIds_.back()++; }

ImFont* ImGuiBridge::FontFor(const GuiStyle& style) const { return style.bold ? bold_ : regular_; }

// ---------------------------------------------------------------------------------------------
// Primitives
// ---------------------------------------------------------------------------------------------

void ImGuiBridge::DrawStyledText(const GuiRect& r, std::string_view text, const GuiStyle& style) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 min(r.x, r.y), max(r.x + r.width, r.y + r.height);
    // Drawn before the check for empty text, so an empty label still shows its background.
    if (style.background) dl->AddRectFilled(min, max, ToImColor(*style.background));
    if (text.empty()) return;
    ImFont* font = FontFor(style);
    const float size = float(style.fontSize);
    // The word wrap call takes a scale, while measuring and drawing take the pixel size. A 27
    // pixel style on a font loaded at 18 has the scale 1.5.
    const float scale = size / font->FontSize;
    const float innerX = r.x + float(style.padding.left), innerY = r.y + float(style.padding.top);
    const float innerW = r.width - float(style.padding.left + style.padding.right);
    const float innerH = r.height - float(style.padding.top + style.padding.bottom);

    // Lines: explicit breaks, then word wrap at the padded width.
    struct Line {
        const char* b;
        const char* e;
    };
    std::vector<Line> lines;
    for (std::string_view l : SplitLines(text)) {
        const char* b = l.data();
        const char* e = l.data() + l.size();
        if (!style.wordWrap || innerW <= 0) {
            lines.push_back({b, e});
            continue;
        }
        while (b < e) {
            const char* cut = font->CalcWordWrapPositionA(scale, b, e, innerW);
            if (cut == b) cut = b + 1;  // a word wider than the line: one character at least
            lines.push_back({b, cut});
            b = cut;
            while (b < e && *b == ' ') ++b;
        }
        // The loop above adds nothing for an empty line, so it is added here to keep its height.
        if (l.empty()) lines.push_back({b, e});
    }
    const float total = size * float(lines.size());
    float y = innerY;
    // Every alignment but UpperLeft is centred vertically, with the font size as line height. Two
    // lines of 16 in a height of 40 move down by (40 - 32) / 2 = 4; in a height of 20 they move up
    // by 6 and stick out equally on both sides.
    if (style.alignment != GuiTextAlign::UpperLeft) y += (innerH - total) / 2;
    const ImU32 color = ToImColor(style.textColor.value_or(kDefaultTextColor));
    // The true flag intersects with the clip already in force, so text cannot escape an enclosing
    // clip.
    if (style.clip) dl->PushClipRect(min, max, true);
    for (const Line& line : lines) {
        float x = innerX;
        if (style.alignment == GuiTextAlign::MiddleCenter) {
            const float w = font->CalcTextSizeA(size, FLT_MAX, 0, line.b, line.e).x;
            x += (innerW - w) / 2;
        }
        // Whole pixel positions keep the glyphs from blurring.
        dl->AddText(font, size, ImVec2(std::floor(x), std::floor(y)), color, line.b, line.e);
        y += size;
    }
    if (style.clip) dl->PopClipRect();
}

bool ImGuiBridge::Button(const GuiRect& r, std::string_view text, const GuiStyle& style) {
    const int id = NextCallId();
    if (!inFrame_ || !(r.width >= 1 && r.height >= 1)) return false;  // ImGui takes 0 as "automatic"
    ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
    // "##b" is the same for all buttons; the call number pushed around it makes the id unique
    // within its level.
    ImGui::PushID(id);
    const bool clicked = ImGui::InvisibleButton("##b", ImVec2(r.width, r.height));
    ImGui::PopID();
    DrawStyledText(r, text, style);
    return clicked;
}

namespace {
int FilterChars(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag != ImGuiInputTextFlags_CallbackCharFilter || !data->UserData) return 0;
    const auto* filter = static_cast<const GuiCharFilter*>(data->UserData);
    // For ImGui a result of 1 drops the character and 0 keeps it.
    return (*filter)(char32_t(data->EventChar)) ? 0 : 1;
}
} // namespace

std::string ImGuiBridge::TextField(const GuiRect& r, const std::string& text, const GuiStyle& style,
                                   const GuiCharFilter& filter) {
    const int id = NextCallId();
    if (!inFrame_ || !(r.width >= 1 && r.height >= 1)) return text;
    // ImGui edits this copy and the result is returned, so the caller has to pass it back in with
    // the next frame.
    std::string buf = text;
    ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
    ImGui::PushID(id);
    ImGui::PushFont(FontFor(style));
    // The frame is the font height plus twice this padding: a height of 30 with size 18 gives 6
    // above and below, which fills the rectangle if the font was loaded at that size.
    const float padY = std::max(0.0f, (r.height - float(style.fontSize)) / 2);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(float(style.padding.left), padY));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    const ImVec4 bg = style.background ? ToImVec4(*style.background) : ImVec4(1, 1, 1, 0.6f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, bg);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, bg);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, bg);
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.6f, 0.6f, 0.6f, 1));
    ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(style.textColor.value_or(kDefaultTextColor)));
    ImGui::SetNextItemWidth(r.width);
    // ImGui takes a plain void pointer, hence the cast; FilterChars turns it back to const and
    // does not change the filter. The pointer is used only during this call.
    if (filter) ImGui::InputText("##t", &buf, ImGuiInputTextFlags_CallbackCharFilter, FilterChars,
                                 const_cast<GuiCharFilter*>(&filter));
    else ImGui::InputText("##t", &buf);
    // The counts must match the five colours and two style variables pushed above, or the surplus
    // would leak into later controls.
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    ImGui::PopFont();
    ImGui::PopID();
    return buf;
}

// Text needs no id, but one is taken all the same, so the count advances as it does for any other
// primitive.
void ImGuiBridge::Label(const GuiRect& r, std::string_view text, const GuiStyle& style) {
    (void)NextCallId();
    if (!inFrame_) return;
    DrawStyledText(r, text, style);
}

void ImGuiBridge::Box(const GuiRect& r, const GuiStyle& style) {
    (void)NextCallId();
    if (!inFrame_ || !style.background) return;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height),
                                              ToImColor(*style.background));
}

void ImGuiBridge::TextArea(const GuiRect& r, std::string_view text, const GuiStyle& style) {
    const int id = NextCallId();
    if (!inFrame_ || !(r.width >= 1 && r.height >= 1)) return;
    ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
    ImGui::PushID(id);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, style.background ? ToImVec4(*style.background) : ImVec4(1, 1, 1, 0.9f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(float(style.padding.left), float(style.padding.top)));
    // The border flag matters for the padding too, as ImGui ignores WindowPadding in a child
    // without a border. Lines are not wrapped; long ones scroll sideways, and the style's
    // wordWrap, alignment and fontSize have no effect here.
    ImGui::BeginChild("##area", ImVec2(r.width, r.height), true, ImGuiWindowFlags_HorizontalScrollbar);
    const Color base = style.textColor.value_or(kDefaultTextColor);
    for (std::string_view line : SplitLines(text)) {
        std::vector<RichRun> runs = ParseRichText(line);
        // A line without runs would take no height, so the line break is made by hand.
        if (runs.empty()) ImGui::NewLine();
        for (size_t i = 0; i < runs.size(); ++i) {
            // Each text item starts a new line by itself; this joins the runs of one line without
            // a gap.
            if (i) ImGui::SameLine(0, 0);
            ImGui::PushFont(runs[i].bold ? bold_ : regular_);
            ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(runs[i].color.value_or(base)));
            ImGui::TextUnformatted(runs[i].text.data(), runs[i].text.data() + runs[i].text.size());
            ImGui::PopStyleColor();
            ImGui::PopFont();
        }
    }
    // Called whatever BeginChild returned, as ImGui requires.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    ImGui::PopID();
}

} // namespace engine
