/*
 * Turns a set kind, a level's place in its set and a seed into the Recipe the generator searches
 * with. RecipeFor seeds one Pick and hands it to the builder for the kind, which chooses chain
 * shapes, pins and walls by comparing the place with fixed thresholds and draws colours and some
 * pieces from the Pick. Nothing carries over between calls, so equal arguments repeat the recipe.
 * Adding, dropping or reordering a draw changes what existing seeds give.
 */
#include "tools/levels/SetRecipes.h"

#include <random>
#include <stdexcept>

namespace levels {

namespace {

// Glass indexes this list directly with places 0 to 7, so the order fixes which glass each of
// those levels shows, and at least eight entries are needed.
const std::vector<std::string> kGlass = {"glass_prism",      "glass_right_triangle", "glass_rectangle",
                                         "glass_diamond",    "glass_half_circle",    "glass_circle",
                                         "glass_lens_convex", "glass_lens_concave"};

struct Pick {
    std::mt19937 rng;
    explicit Pick(uint32_t seed) : rng(seed) {}
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
    const std::string& Glass() { return kGlass[static_cast<size_t>(Int(0, static_cast<int>(kGlass.size()) - 1))]; }
    int Color() { return Int(0, 7); }
    // Two different colours.
    std::pair<int, int> Colors() {
        int a = Color(), b = Color();
        while (b == a) b = Color();
        return {a, b};
    }
};

Recipe Mirrors(int i, Pick& p) {
    Recipe r;
    // Drawn even when the two-beam branch ignores it, so that branch's colours start from the
    // second draw.
    const int c = p.Color();
    if (i < 6) r.routes = {{c, {"mirror"}}};
    else if (i < 10) r.routes = {{c, {"mirror", "mirror"}}};
    else if (i < 15) r.routes = {{c, {"mirror", "mirror", "mirror"}}};
    else {
        auto [a, b] = p.Colors();
        r.routes = {{a, {"mirror"}}, {b, {"mirror", "mirror"}}};
    }
    // Each comparison adds 0 or 1: places 0 to 2 get no pin, 3 to 11 one, 12 and up two.
    r.pins = i >= 3 ? 1 + (i >= 12) : 0;
    r.walls = i >= 7 ? 1 + (i >= 13) : 0;
    return r;
}

Recipe Glass(int i, Pick& p) {
    Recipe r;
    const int c = p.Color();
    if (i < 8) r.routes = {{c, {kGlass[static_cast<size_t>(i)], "mirror"}}};
    else if (i < 14) r.routes = {{c, {p.Glass(), p.Glass()}}};
    else if (i < 17) r.routes = {{c, {p.Glass(), "mirror", p.Glass()}}};
    else {
        auto [a, b] = p.Colors();
        r.routes = {{a, {p.Glass()}}, {b, {p.Glass(), "mirror"}}};
    }
    r.pins = i >= 10 ? 1 : 0;
    r.walls = i >= 12 ? 1 : 0;
    return r;
}

Recipe Portals(int i, Pick& p) {
    Recipe r;
    const int c = p.Color();
    if (i < 5) r.routes = {{c, {"portal", "mirror"}}};
    else if (i < 10) r.routes = {{c, {"mirror", "portal", "mirror"}}};
    else if (i < 15) r.routes = {{c, {"mirror", "portal", p.Glass(), "portal"}}};
    else {
        auto [a, b] = p.Colors();
        r.routes = {{a, {"portal", "mirror"}}, {b, {"mirror", "portal"}}};
    }
    r.walls = i >= 8 ? 1 : 0;
    r.pins = i >= 4 ? 1 : 0;
    return r;
}

Recipe Colours(int i, Pick& p) {
    Recipe r;
    auto [a, b] = p.Colors();
    if (i < 5) r.routes = {{a, {"semi_mirror"}}, {b, {"mirror"}}};
    else if (i < 10) r.routes = {{a, {"semi_mirror", "filter"}}, {b, {"semi_mirror"}}};
    else if (i < 15) r.routes = {{a, {"filter", "semi_mirror", "mirror"}}, {b, {"semi_mirror", "mirror"}}};
    else {
        int c = p.Color();
        while (c == a || c == b) c = p.Color();
        r.routes = {{a, {"semi_mirror"}}, {b, {"filter", "semi_mirror"}}, {c, {"mirror"}}};
    }
    r.pins = i >= 6 ? 1 : 0;
    r.walls = i >= 12 ? 1 : 0;
    return r;
}

Recipe Holes(int i, Pick& p) {
    Recipe r;
    const int c = p.Color();
    // For places 5 to 9 parity picks the lens: odd places get the convex one, even places the
    // concave.
    if (i < 5) r.routes = {{c, {"black_hole", "mirror"}}};
    else if (i < 10) r.routes = {{c, {"mirror", "black_hole", i % 2 ? "glass_lens_convex" : "glass_lens_concave"}}};
    else if (i < 15) r.routes = {{c, {"black_hole", p.Glass(), "black_hole", "mirror"}}};
    else {
        auto [a, b] = p.Colors();
        r.routes = {{a, {"black_hole", "mirror"}}, {b, {"glass_lens_convex", "black_hole"}}};
    }
    r.pins = i >= 7 ? 1 : 0;
    r.walls = i >= 11 ? 1 : 0;
    return r;
}

Recipe Mixed(int i, Pick& p) {
    static const std::vector<std::string> kAll = {"mirror", "glass", "portal", "semi_mirror", "black_hole", "filter"};
    Recipe r;
    const int routes = i < 8 ? 1 : 2;
    // Places 0 to 3 give 2 steps, 4 to 13 give 3, 14 and up 4. With two beams each takes one less,
    // so place 8 gives two chains of 2 pieces.
    const int steps = 2 + (i >= 4) + (i >= 14);
    std::vector<int> used;
    for (int k = 0; k < routes; ++k) {
        int c = p.Color();
        // A redrawn colour may clash again, so every redraw sends the check round once more.
        for (bool again = true; again;) {
            again = false;
            for (int u : used) again = again || u == c;
            if (again) c = p.Color();
        }
        used.push_back(c);
        Route route{c, {}};
        for (int s = 0; s < (routes == 1 ? steps : steps - 1); ++s) {
            // "glass" is only a marker here; a further draw swaps it for a real item code.
            std::string kind = kAll[static_cast<size_t>(p.Int(0, static_cast<int>(kAll.size()) - 1))];
            route.chain.push_back(kind == "glass" ? p.Glass() : kind);
        }
        r.routes.push_back(route);
    }
    r.pins = 1;
    r.walls = i >= 6 ? 1 : 0;
    return r;
}

} // namespace

// RecipeFor does not read this list, so a new kind needs an entry here and a branch there.
const std::vector<std::string>& SetKinds() {
    static const std::vector<std::string> kinds = {"mirrors", "glass", "portals", "colours", "holes", "mixed"};
    return kinds;
}

Recipe RecipeFor(const std::string& kind, int index, uint32_t seed) {
    // Unsigned arithmetic wraps modulo 2^32: seed 2 at index 0 gives 1013904226. The odd
    // multiplier keeps different seeds apart at the same index.
    Pick p(seed * 2654435761u + static_cast<uint32_t>(index));
    if (kind == "mirrors") return Mirrors(index, p);
    if (kind == "glass") return Glass(index, p);
    if (kind == "portals") return Portals(index, p);
    if (kind == "colours") return Colours(index, p);
    if (kind == "holes") return Holes(index, p);
    if (kind == "mixed") return Mixed(index, p);
    throw std::invalid_argument("unknown set kind '" + kind + "' (mirrors, glass, portals, colours, holes, mixed)");
}

} // namespace levels
