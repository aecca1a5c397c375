// SimAdCard.h: the simulated ad networks on screen in the game window.
//
// The window installs one as the networks' presenter (engine/sdk/SimAdNetwork.h). A video the
// networks put on screen is a full-screen card over the game: what it is (interstitial or
// rewarded, and the reward), a countdown, a "Learn more" button (a click on the ad) and a close
// button. Closing before the countdown ends is closing early (a rewarded video then pays
// nothing); once it ends the close (the button, Enter or Space) counts as watched to the end. A
// visible banner is a strip along the bottom of the window.
//
// While a card shows it takes the window's pointer and key events (the game sees none of them),
// except Esc and the window's close, which still quit. Layout in window points (540 x 960), drawn
// at the output's pixel scale. One per window; main thread.
#pragma once

#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/sdk/SimAdNetwork.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

union SDL_Event;

namespace app {

// A rectangle in window points.
struct PointRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

class SimAdCard : public engine::ISimAdPresenter {
public:
    // The window's size in points.
    SimAdCard(float windowWidth, float windowHeight);
    ~SimAdCard() override;
    SimAdCard(const SimAdCard&) = delete;
    SimAdCard& operator=(const SimAdCard&) = delete;

    // Installs this card as the networks' presenter (and removes it on destruction).
    void Install();

    // ---- The presenter (called by the networks) ----
    // A card already on screen is closed early first (one ad at a time).
    void Present(const engine::SimAdPresentation& ad, std::function<void()> clicked,
                 std::function<void(bool watchedToEnd)> closed) override;
    void SetBannerVisible(const std::string& network, bool visible) override;

    // ---- The window's side ----
    // Feeds one window event; true when the card took it.
    bool ProcessEvent(const SDL_Event& event);
    // A press at a point: the close button closes, "Learn more" clicks; anywhere else nothing.
    void PressAt(float x, float y);
    // Closes the card as its close button does (watched to the end once the countdown is over).
    void Close();
    // Runs the countdown by `seconds` of real time.
    void Advance(double seconds);
    // Draws the banner strip and the card over the frame (before Present).
    void Draw(engine::Renderer& renderer);

    // ---- Reads ----
    bool Showing() const { return showing_.has_value(); }
    // Seconds left on the countdown (0 once it is over or without a card).
    double SecondsLeft() const;
    bool BannerVisible() const { return !banners_.empty(); }
    // Where things are, in window points.
    PointRect CloseButton() const;
    PointRect LearnMoreButton() const;
    PointRect BannerStrip() const;

private:
    struct Shown {
        engine::SimAdPresentation ad;                // what is on screen
        std::function<void()> clicked;               // tells the network of a click
        std::function<void(bool)> closed;            // tells the network of the close, once
        double elapsed = 0;                          // seconds on screen
    };
    void Fill(engine::Renderer& r, const PointRect& rect, engine::Color color) const;
    void Text(engine::Renderer& r, const engine::Font* font, const std::string& text, float x, float y,
              engine::Color color, engine::TextAnchor anchor = engine::TextAnchor::Center) const;

    float width_, height_;                           // the window in points
    float scale_ = 1;                                // output pixels per point, taken at each draw
    std::optional<Shown> showing_;                   // the card on screen
    std::set<std::string> banners_;                  // networks whose banner shows
    std::unique_ptr<engine::Font> title_, body_;     // the card's fonts (null when none opens)
    bool installed_ = false;                         // this card is the networks' presenter
    int fontScale_ = 0;                              // the pixel scale the fonts were opened for
};

} // namespace app
