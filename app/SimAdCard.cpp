/*
 * Stands in for an ad network's screen: it holds at most one video card, times it, and tells the
 * network how it ended. Networks call Present and SetBannerVisible; the window feeds ProcessEvent
 * and Advance, then calls Draw. All of them meet in showing_, whose presence decides whether input
 * is taken, time counts and the card is drawn. Close works out whether the countdown was over,
 * empties showing_ and only then runs the network's callback. Layout is kept in window points, and
 * Draw sets the pixel scale that Fill and Text multiply by.
 */
#include "app/SimAdCard.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

namespace {

constexpr float kBannerHeight = 50;   // a phone banner's 50 points
constexpr double kMinSeconds = 0.5;   // a card never counts down less than this

// Rewards within 1e-9 of a whole number print without decimals: 5.0 gives "5", while 2.5 takes
// to_string's six decimals, "2.500000".
std::string Amount(double amount) {
    const double whole = std::round(amount);
    return std::abs(amount - whole) < 1e-9 ? std::to_string(static_cast<long long>(whole)) : std::to_string(amount);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

SimAdCard::SimAdCard(float windowWidth, float windowHeight) : width_(windowWidth), height_(windowHeight) {}

// The presenter is compared with this card first, so one installed later by someone else stays in
// place.
SimAdCard::~SimAdCard() {
    // The networks must not call a card that has gone; an ad still on screen is simply dropped
    // (the run is ending).
    if (installed_ && engine::SimAdNetwork::Presenter() == this) engine::SimAdNetwork::SetPresenter(nullptr);
}

// The networks are handed this object's address, so the card must stay where it is until it is
// destroyed; the deleted copies in the class also rule out moving it.
void SimAdCard::Install() {
    engine::SimAdNetwork::SetPresenter(this);
    installed_ = true;
}

// ---------------------------------------------------------------------------------------------
// The presenter
// ---------------------------------------------------------------------------------------------

void SimAdCard::Present(const engine::SimAdPresentation& ad, std::function<void()> clicked,
                        std::function<void(bool watchedToEnd)> closed) {
    if (showing_) {
        engine::Log::Warning("ads: a simulated ad was put on screen over another; the first is closed early");
        // The old card is moved out and showing_ emptied before its callback runs, so the callback
        // already sees no card on screen. It is told false wherever its countdown stood.
        Shown old = std::move(*showing_);
        showing_.reset();
        if (old.closed) old.closed(false);
    }
    Shown s;
    s.ad = ad;
    // An ad of 0 seconds becomes 0.5, so even that one can be closed early. Only the card's copy
    // is changed.
    s.ad.seconds = std::max(ad.seconds, kMinSeconds);
    s.clicked = std::move(clicked);
    s.closed = std::move(closed);
    engine::Log::Info(std::string("ads: simulated ") + (ad.kind == engine::SimAdKind::Rewarded ? "rewarded video" : "interstitial") +
                      " on screen (" + ad.network + ")");
    showing_ = std::move(s);
}

// Banners are kept by network name: showing one twice stores it once, hiding one that is not shown
// does nothing, and the strip stays until the last name is gone.
void SimAdCard::SetBannerVisible(const std::string& network, bool visible) {
    if (visible) banners_.insert(network);
    else banners_.erase(network);
}

// ---------------------------------------------------------------------------------------------
// Input and time
// ---------------------------------------------------------------------------------------------

bool SimAdCard::ProcessEvent(const SDL_Event& event) {
    // Without a card each event goes on to the game untouched.
    if (!showing_) return false;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // The mouse position is used as window points directly, the same units as the button
        // rectangles; the pixel scale plays no part in hit tests.
        if (event.button.button == SDL_BUTTON_LEFT) PressAt(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        return true;
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    // Finger events are only kept from the game and press nothing; by default SDL also sends a
    // touch as mouse events, and those do the pressing.
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_TEXTINPUT:
    case SDL_KEYUP: return true;
    case SDL_KEYDOWN: {
        const SDL_Keycode k = event.key.keysym.sym;
        if (k == SDLK_ESCAPE) return false;  // still quits
        // Repeats are ignored, so a Space still held down from play when the card appears does not
        // close it at once.
        if (!event.key.repeat && (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE)) Close();
        return true;
    }
    // Quit and window events are among those left to the window.
    default: return false;
    }
}

// "Learn more" leaves the card up and its countdown running, and each further press reports
// another click.
void SimAdCard::PressAt(float x, float y) {
    if (!showing_) return;
    if (CloseButton().Contains(x, y)) {
        Close();
    } else if (LearnMoreButton().Contains(x, y)) {
        engine::Log::Info("ads: simulated ad clicked (" + showing_->ad.network + ")");
        if (showing_->clicked) showing_->clicked();
    }
}

void SimAdCard::Close() {
    if (!showing_) return;
    // This must be read before showing_ is emptied: without a card SecondsLeft returns 0, and
    // every close would count as watched.
    const bool watched = SecondsLeft() <= 0;
    Shown s = std::move(*showing_);
    showing_.reset();  // before the callback: it may put the next ad on screen
    engine::Log::Info(std::string("ads: simulated ad closed ") + (watched ? "after its end" : "early") + " (" + s.ad.network + ")");
    if (s.closed) s.closed(watched);
}

void SimAdCard::Advance(double seconds) {
    // The > 0 test drops negative and NaN steps and isfinite drops infinity; a single NaN added to
    // elapsed would stay there and spoil the countdown for good.
    if (showing_ && seconds > 0 && std::isfinite(seconds)) showing_->elapsed += seconds;
}

double SimAdCard::SecondsLeft() const { return showing_ ? std::max(0.0, showing_->ad.seconds - showing_->elapsed) : 0.0; }

// ---------------------------------------------------------------------------------------------
// Layout and drawing
// ---------------------------------------------------------------------------------------------

PointRect SimAdCard::CloseButton() const { return {width_ - 72, 24, 48, 48}; }
// Centred across the window: at 540 x 960 it spans x 160 to 380 and starts at y 652.8.
PointRect SimAdCard::LearnMoreButton() const { return {width_ / 2 - 110, height_ * 0.68f, 220, 60}; }
PointRect SimAdCard::BannerStrip() const { return {0, height_ - kBannerHeight, width_, kBannerHeight}; }

// The corners are scaled, not the width and height separately. At scale 2 the banner strip (0,
// 910, 540, 50) covers pixels (0, 1820) to (1080, 1920).
void SimAdCard::Fill(engine::Renderer& r, const PointRect& rect, engine::Color color) const {
    const float x0 = rect.x * scale_, y0 = rect.y * scale_, x1 = (rect.x + rect.w) * scale_, y1 = (rect.y + rect.h) * scale_;
    engine::Mesh quad = engine::Mesh::ConvexPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, color);
    r.DrawScreenMesh(quad, engine::Material{});
}

// Only the position is scaled here, since the fonts were already opened at pixel size. Without a
// font the text is left out and the boxes still draw.
void SimAdCard::Text(engine::Renderer& r, const engine::Font* font, const std::string& text, float x, float y,
                     engine::Color color, engine::TextAnchor anchor) const {
    if (font) (void)r.DrawText(*font, text, {x * scale_, y * scale_}, color, anchor);
}

void SimAdCard::Draw(engine::Renderer& renderer) {
    const engine::Viewport out = renderer.OutputSize();
    // The width alone sets the scale for both axes; a window width of 0 falls back to 1 instead of
    // dividing by it.
    scale_ = width_ > 0 ? static_cast<float>(out.width) / width_ : 1.0f;
    // Fonts open at whole multiples only: an output 1080 wide gives 2, so 52 and 34, and a scale
    // of 1.5 rounds up to 2. fontScale_ starts at 0, so the first draw opens them, and it is set
    // even when opening fails, so a failure is not retried until the scale changes.
    if (const int s = std::max(1, static_cast<int>(std::lround(scale_))); s != fontScale_) {
        title_ = engine::Font::OpenDefault(26 * s, true).font;
        body_ = engine::Font::OpenDefault(17 * s).font;
        fontScale_ = s;
    }
    const engine::Color white{1, 1, 1, 1}, dim{0.72f, 0.76f, 0.84f, 1};

    // A card covers the whole window, so the strip is skipped under it. With several banners the
    // name shown is the first in the set's sorted order.
    if (!banners_.empty() && !showing_) {
        const PointRect strip = BannerStrip();
        Fill(renderer, strip, {0.93f, 0.72f, 0.18f, 1});
        Text(renderer, body_.get(), "Simulated banner ad (" + *banners_.begin() + ")", strip.x + strip.w / 2,
             strip.y + strip.h / 2, {0.1f, 0.08f, 0.02f, 1});
    }
    if (!showing_) return;

    const Shown& s = *showing_;
    const bool rewarded = s.ad.kind == engine::SimAdKind::Rewarded;
    // Drawn back to front: this fill hides the game, and what follows is laid over it.
    Fill(renderer, {0, 0, width_, height_}, {0.05f, 0.06f, 0.10f, 1});
    Fill(renderer, {32, height_ * 0.22f, width_ - 64, height_ * 0.36f}, rewarded ? engine::Color{0.16f, 0.36f, 0.30f, 1}
                                                                                 : engine::Color{0.18f, 0.22f, 0.42f, 1});
    Text(renderer, body_.get(), "Ad - " + s.ad.network, 24, 36, dim, engine::TextAnchor::TopLeft);
    Text(renderer, title_.get(), rewarded ? "Simulated rewarded video" : "Simulated interstitial", width_ / 2, height_ * 0.33f, white);
    if (rewarded && !s.ad.rewardName.empty())
        Text(renderer, body_.get(), "Reward: " + Amount(s.ad.rewardAmount) + " " + s.ad.rewardName, width_ / 2, height_ * 0.40f, white);
    // Read once, so the text and the close button's colours agree within a frame.
    const double left = SecondsLeft();
    std::string line;
    // Rounding up means a running countdown never reads "0 s": 4.2 shows 5 and 0.3 shows 1.
    if (left > 0) line = (rewarded ? "Reward in " : "Ad ends in ") + std::to_string(static_cast<int>(std::ceil(left))) + " s";
    else line = rewarded ? "Reward earned - close the ad" : "Close the ad to go on";
    Text(renderer, body_.get(), line, width_ / 2, height_ * 0.50f, white);

    const PointRect more = LearnMoreButton();
    Fill(renderer, more, {0.30f, 0.55f, 0.95f, 1});
    Text(renderer, body_.get(), "Learn more", more.x + more.w / 2, more.y + more.h / 2, white);
    const PointRect close = CloseButton();
    // Grey marks an early close, but the button works all the same.
    Fill(renderer, close, left > 0 ? engine::Color{0.35f, 0.37f, 0.42f, 1} : engine::Color{0.85f, 0.86f, 0.90f, 1});
    Text(renderer, title_.get(), "X", close.x + close.w / 2, close.y + close.h / 2,
         left > 0 ? dim : engine::Color{0.05f, 0.06f, 0.10f, 1});
}

} // namespace app
