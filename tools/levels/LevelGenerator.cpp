/*
 * Makes levels by random construction, testing every placement with a traced frame. A Builder
 * parks all pieces far off the board, then follows each route's beam from its source, putting the
 * next piece in its way and keeping it only if the beam goes on usefully and the orbs of earlier
 * routes still fill. Stars, obstacles, two quality tests and the scrambled starting poses follow,
 * and a stage that runs out of tries ends the attempt. Generate repeats attempts with derived
 * seeds, and the functions at the end turn results into text. Items are kept in declaration order
 * while the board uses file order, so each access to a board piece goes through simOf_.
 */
#include "tools/levels/LevelGenerator.h"

#include "tools/levels/BoardSim.h"

#include "game/board/LightSource.h"
#include "game/flow/Game.h"

#include "engine/core/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace levels {

namespace {

// ---- Small plane maths ----

struct V2 {
    float x = 0, y = 0;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Len(V2 a) { return std::sqrt(Dot(a, a)); }
// A zero vector stays zero instead of dividing by zero.
V2 Unit(V2 a) {
    float l = Len(a);
    return l > 0 ? a * (1 / l) : V2{};
}
V2 Flat(engine::Vec3 v) { return {v.x, v.y}; }
// Nearest multiple of `step`: 1.3 with step 0.25 is 5.2 steps, rounded to 5, giving 1.25.
float Snap(float v, float step) { return std::round(v / step) * step; }
bool InBoard(V2 p, float margin = 0) {
    return std::fabs(p.x) <= kBoardHalfWidth - margin && std::fabs(p.y) <= kBoardHalfHeight - margin;
}
// Distance from a point to a segment.
float SegDistance(V2 p, V2 a, V2 b) {
    V2 ab = b - a;
    float l2 = Dot(ab, ab);
    // The clamp keeps the nearest point between the ends; a segment of no length is treated as the
    // point `a`.
    float t = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0f, 1.0f) : 0;
    return Len(p - (a + ab * t));
}
// How far a ray from `from` along unit `d` runs inside the board (0 when it starts outside).
float RunInBoard(V2 from, V2 d) {
    if (!InBoard(from)) return 0;
    // Each axis gives the distance to the edge the ray heads for, and the smallest is where it
    // leaves. A component within 1e-6 of zero is skipped, since that edge is never reached. `d`
    // must have unit length for the result to be a distance: along (1, 0) it is kBoardHalfWidth -
    // from.x.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (kBoardHalfWidth - from.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (-kBoardHalfWidth - from.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (kBoardHalfHeight - from.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (-kBoardHalfHeight - from.y) / d.y);
    return t;
}
float AngleBetween(V2 a, V2 b) {
    // Rounding can push the product of two unit vectors just past 1, where acos gives NaN. A zero
    // vector gives a product of 0 and so reads as 90 degrees.
    float c = std::clamp(Dot(Unit(a), Unit(b)), -1.0f, 1.0f);
    return std::acos(c) * 180.0f / 3.14159265f;
}

// Why constructions stopped, by stage (printed with SOLVANE_LEVELS_DEBUG set).
std::map<std::string, int> gStops;

// ---- The board being built ----

enum class Role { Source, Portal, PortalB, Hole, Movable, Orb, Star, Wall, Pin };

// One piece of the level in the making. `solved` is its working pose during construction and ends
// as its pose in the solution; `start` is drawn last and only for movable pieces. `placed` says
// that `solved` is a real place on the board, and Clear ignores items without it.
struct Item {
    Role role;
    std::string code;
    int color = -99;  // -99: none
    float sx = 0, sy = 0;  // wall scale (0: none)
    Pose solved;
    Pose start;
    bool placed = false;
};

// The clearance a piece needs around its centre.
float Radius(const Item& it) {
    switch (it.role) {
        case Role::Hole: return 0.6f;
        case Role::Star: return 0.35f;
        case Role::Pin: return 0.2f;
        // A wall counts as a circle over its longer side, so the radius holds at any angle: a wall
        // 2.0 long takes 1.0.
        case Role::Wall: return 0.5f * std::max(it.sx, it.sy);
        case Role::Source: return 0.35f;
        case Role::Orb: return 0.55f;
        case Role::Portal:
        case Role::PortalB: return 0.55f;
        case Role::Movable: return it.code == "mirror" || it.code == "filter" || it.code == "semi_mirror" ||
                                          it.code == "glass_rectangle" || it.code == "glass_lens_concave"
                                      ? 0.75f
                                      : 0.55f;
    }
    return 0.5f;
}

// One attempt at a recipe. The recipe is held by reference and must outlive the builder. All
// randomness comes from rng_, so with the same standard library the same recipe and seed repeat
// the same draws.
class Builder {
public:
    Builder(const Recipe& recipe, uint32_t seed) : recipe_(recipe), rng_(seed) {}

    std::optional<Candidate> Run();

private:
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
    // Both ends of Int are included, so this gives 0 to 345 degrees in steps of 15.
    float Turn() { return 15.0f * Int(0, 23); }

    void Declare();
    // Item indices in file order: sources, fixed pieces, movable pieces, orbs, stars (portals
    // pair in file order, so both lists keep route order).
    std::vector<size_t> FileOrder() const {
        // Goes role by role and keeps declaration order within a role: portals declared a1 b1 a2
        // b2 come out a1 a2 b1 b2. Every role must be in the list, or its items would be missing
        // from the board while their simOf_ entries stayed 0 and pointed at the first piece.
        std::vector<size_t> order;
        for (Role role : {Role::Source, Role::Portal, Role::PortalB, Role::Hole, Role::Wall, Role::Pin, Role::Movable,
                          Role::Orb, Role::Star})
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].role == role) order.push_back(i);
        return order;
    }
    Solvane::LevelData Data(bool solved) const;
    // The board's piece of item i (the board holds the items in file order).
    size_t S(size_t i) const { return simOf_[i]; }
    // Spots lie 4 units apart by index, so item 5 goes to (320, 300) and parked pieces do not pile
    // up. Only the board changes; `solved` and `placed` stay, which lets Essential park a piece
    // and put it back.
    void Park(size_t i) { sim_->SetPose(S(i), {300.0f + 4.0f * i, 300.0f, 0}); }
    // Writes the item and the board together; Clear reads the item and Trace the board, so the two
    // must agree.
    void Put(size_t i, Pose p) {
        items_[i].solved = p;
        items_[i].placed = true;
        sim_->SetPose(S(i), p);
    }
    void Unput(size_t i) {
        items_[i].placed = false;
        Park(i);
    }
    // Room for item i at p: clear of every placed item.
    bool Clear(size_t i, V2 p, float extra = 0.1f) const;
    // The strongest escaping segment of source `src` in `out`.
    const Solvane::LineObj* Escaping(const TraceOutcome& out, size_t src) const;
    bool Touches(const TraceOutcome& out, V2 c, float r) const;
    // Everything routed so far still works.
    bool StillSolved(const TraceOutcome& out, int orbsPlaced) const;

    // Counts the reason and returns nullopt, so that Run can fail and record why in one return
    // statement.
    std::nullopt_t Stop(const std::string& why) {
        ++gStops[why];
        return std::nullopt;
    }
    bool PlaceSource(size_t i);
    bool PlaceStep(size_t src, size_t i, size_t partner);
    bool PlaceOrb(size_t src, size_t i);
    bool PlaceStars();
    bool PlaceObstacles();
    bool Essential();
    bool Robust();
    bool PlaceStarts();

    const Recipe& recipe_;
    std::mt19937 rng_;
    // In the order Declare adds them; the indices in sources_, orbs_ and chains_ refer to this
    // list.
    std::vector<Item> items_;
    std::vector<size_t> sources_, orbs_;
    std::vector<std::vector<size_t>> chains_;  // per route: chain item indices
    std::vector<size_t> partners_;             // per item: portal_b of a portal_a
    std::vector<size_t> simOf_;                // per item: its index on the board
    std::unique_ptr<BoardSim> sim_;
    // Orbs of the routes finished so far. Routes are built in order, so these are the first ones
    // on the board.
    int orbsPlaced_ = 0;
};

// Lists the pieces without placing them: all sources, then the chains route by route, then orbs,
// stars, walls and pins. For two routes with the chains mirror and portal, the sources are 0 and
// 1, the mirror 2, the portal pair 3 and 4, and the orbs 5 and 6.
void Builder::Declare() {
    items_.clear();
    sources_.clear();
    orbs_.clear();
    chains_.clear();
    for (const Route& r : recipe_.routes) {
        sources_.push_back(items_.size());
        items_.push_back({Role::Source, "light_source", r.color});
    }
    for (const Route& r : recipe_.routes) {
        chains_.emplace_back();
        for (const std::string& code : r.chain) {
            // Taken before the push, so it is the index of the item about to be added. For a
            // portal that is portal_a, with portal_b right behind it; Run relies on this when it
            // passes i + 1 as the partner.
            chains_.back().push_back(items_.size());
            if (code == "portal") {
                items_.push_back({Role::Portal, "portal_a"});
                items_.push_back({Role::PortalB, "portal_b"});
            } else if (code == "black_hole") {
                items_.push_back({Role::Hole, "black_hole"});
            } else {
                int color = -99;
                // Only filters and semi-mirrors get a colour here; other movable pieces keep -99
                // and are written without one.
                if (code == "filter") color = r.color;
                if (code == "semi_mirror") color = recipe_.extraSemiColor >= 0 ? recipe_.extraSemiColor : r.color;
                items_.push_back({Role::Movable, code, color});
            }
        }
    }
    for (const Route& r : recipe_.routes) {
        orbs_.push_back(items_.size());
        // An orbColor of -3 means the orb takes its route's own colour.
        items_.push_back({Role::Orb, "orb", r.orbColor == -3 ? r.color : r.orbColor});
    }
    for (int i = 0; i < recipe_.stars; ++i) items_.push_back({Role::Star, "star"});
    for (int i = 0; i < recipe_.walls; ++i) {
        Item w{Role::Wall, "wall"};
        items_.push_back(w);
    }
    for (int i = 0; i < recipe_.pins; ++i) items_.push_back({Role::Pin, "pin"});
}

// Gives the level with its movable pieces at their solution or at their starting poses; other
// pieces stand at `solved` in both. The order of items does not depend on `solved`.
Solvane::LevelData Builder::Data(bool solved) const {
    Solvane::LevelData d;
    d.screen_width = 540;
    d.screen_height = 960;
    d.record = nullptr;
    // File order: sources, fixed pieces, movable pieces, orbs, stars (portals pair in file order).
    std::vector<size_t> order = FileOrder();
    int n = 1;
    for (size_t i : order) {
        const Item& it = items_[i];
        Solvane::LevelItem li;
        li.id = it.code;
        std::string shortName = it.code == "light_source" ? "source" : it.code;
        // Numbered from 1 in file order, so a mirror in third place is "3-mirror". Both forms of
        // the level give a piece the same uid, which ties the solution text to the level.
        li.uid = std::to_string(n++) + "-" + shortName;
        const Pose p = (it.role == Role::Movable && !solved) ? it.start : it.solved;
        li.world_x = p.x;
        li.world_y = p.y;
        // Brings any angle into 0 to 360: -15 stays -15 after the first fmod, becomes 345 with the
        // added turn, and the second fmod leaves it there.
        li.z_rotation = std::fmod(std::fmod(p.rot, 360.0f) + 360.0f, 360.0f);
        // Only walls have a size; elsewhere the scale stays unset.
        if (it.sx > 0) {
            li.scale_x = it.sx;
            li.scale_y = it.sy;
        }
        if (it.color != -99) li.color_id = it.color;
        d.items.push_back(li);
    }
    return d;
}

// Compares circles around the solved positions. Two orbs need 0.55 + 0.55 + 0.1 = 1.2 between
// their centres with the default `extra`. Parked items do not count, as they are not marked
// placed.
bool Builder::Clear(size_t i, V2 p, float extra) const {
    Item probe = items_[i];
    for (size_t j = 0; j < items_.size(); ++j) {
        if (j == i || !items_[j].placed) continue;
        V2 q{items_[j].solved.x, items_[j].solved.y};
        // A star may sit close to a long piece: the beam meets that near its centre.
        float other = probe.role == Role::Star ? std::min(Radius(items_[j]), 0.55f) : Radius(items_[j]);
        if (Len(p - q) < Radius(probe) + other + extra) return false;
    }
    return true;
}

// Length is the test for escape: a segment shorter than 50 units is taken to have ended on
// something. Of those left, the strongest with intensity 0.45 or more wins, and the first of
// equals. The result points into `out.lines`, so it is valid only while that outcome lives; it is
// null when no beam qualifies.
const Solvane::LineObj* Builder::Escaping(const TraceOutcome& out, size_t src) const {
    const Solvane::LineObj* best = nullptr;
    const auto* source = sim_->Piece(S(src)).GetComponent<Solvane::LightSource>();
    for (const Solvane::LineObj& l : out.lines) {
        if (l.source != source || l.intensity < 0.45f) continue;
        if (Len(Flat(l.to) - Flat(l.from)) < 50) continue;
        if (!best || l.intensity > best->intensity) best = &l;
    }
    return best;
}

// Beams of any source count, if their intensity is at least 0.3.
bool Builder::Touches(const TraceOutcome& out, V2 c, float r) const {
    for (const Solvane::LineObj& l : out.lines)
        if (SegDistance(c, Flat(l.from), Flat(l.to)) < r && l.intensity >= 0.3f) return true;
    return false;
}

// Stands in for AllOrbsFill while later orbs are still parked and would fail that test. With no
// orb placed yet it is true.
bool Builder::StillSolved(const TraceOutcome& out, int orbsPlaced) const {
    // Orbs are the first board collectors in route order; only the placed ones count.
    for (int k = 0; k < orbsPlaced; ++k)
        if (out.orbRates[static_cast<size_t>(k)] < kMinOrbRate) return false;
    return true;
}

// No frame is traced here. If the new source disturbs an earlier route, StillSolved finds out when
// the next piece of this route is tried.
bool Builder::PlaceSource(size_t i) {
    for (int tries = 0; tries < 100; ++tries) {
        V2 p{Snap(Uniform(-kBoardHalfWidth + 0.25f, kBoardHalfWidth - 0.25f), 0.25f),
             Snap(Uniform(-kBoardHalfHeight + 0.25f, kBoardHalfHeight - 0.25f), 0.25f)};
        // Sources sit near an edge of the board, as a lamp on its rim.
        if (std::fabs(p.x) < kBoardHalfWidth - 0.75f && std::fabs(p.y) < kBoardHalfHeight - 0.75f) continue;
        if (!Clear(i, p, 0.5f)) continue;
        float rot = Turn();
        // A rotation of 0 gives 90 degrees and the direction (0, 1), straight up.
        float a = (rot + 90.0f) * 3.14159265f / 180.0f;  // beams leave along local +y
        V2 d{std::cos(a), std::sin(a)};
        // Turns down a source that faces a nearby edge, since its beam needs room for the pieces
        // to come.
        if (RunInBoard(p, d) < 4.0f) continue;
        Put(i, {p.x, p.y, rot});
        return true;
    }
    return false;
}

// Puts the next chain piece on or near the source's escaping beam, then traces again to see what
// became of the beam. A failed try takes the piece off again, so each try starts from the same
// board. `partner` is used only for a portal.
bool Builder::PlaceStep(size_t src, size_t i, size_t partner) {
    Item& it = items_[i];
    for (int tries = 0; tries < 80; ++tries) {
        TraceOutcome before = sim_->Trace();
        const Solvane::LineObj* esc = Escaping(before, src);
        // Without an escaping beam, or with too short a run below, another draw would not help, so
        // the whole attempt ends.
        if (!esc) return false;
        V2 from = Flat(esc->from), d = Unit(Flat(esc->to) - Flat(esc->from));
        float run = RunInBoard(from, d);
        if (run < 2.0f) return false;
        // The beam's left-hand normal: for a beam along (1, 0) it is (0, 1).
        V2 n{-d.y, d.x};
        V2 p;
        float rot = Turn();
        if (it.role == Role::Hole) {
            float side = Int(0, 1) ? 1.0f : -1.0f;
            // Set 0.9 to 1.6 to one side, since the hole should bend the beam in passing. The
            // inner max keeps the range from turning over: a run of 2.0 would give an upper end of
            // 1.5, equal to the lower one, and gives 1.6 instead.
            p = from + d * Uniform(1.5f, std::max(1.6f, run - 0.5f)) + n * (side * Uniform(0.9f, 1.6f));
            rot = 0;
        } else if (it.role == Role::Portal) {
            p = from + d * Uniform(1.2f, std::max(1.3f, run - 0.6f)) + n * Uniform(-0.2f, 0.2f);
            rot = 0;
        } else {
            // The small offset lets the beam meet the piece off centre, which varies how it
            // leaves.
            p = from + d * Uniform(1.2f, std::max(1.3f, run - 0.4f)) + n * Uniform(-0.3f, 0.3f);
        }
        // Snapping can move the point by up to 0.125 on each axis, so the board and clearance
        // tests come after it.
        p = {Snap(p.x, 0.25f), Snap(p.y, 0.25f)};
        if (!InBoard(p) || !Clear(i, p)) continue;
        Put(i, {p.x, p.y, rot});
        if (it.role == Role::Portal) {
            V2 q{Snap(Uniform(-kBoardHalfWidth + 0.5f, kBoardHalfWidth - 0.5f), 0.25f),
                 Snap(Uniform(-kBoardHalfHeight + 0.5f, kBoardHalfHeight - 0.5f), 0.25f)};
            // The exit must lie at least 2.5 from the entrance. The entrance is already on the
            // board by now and has to be taken off before the next try.
            if (!Clear(partner, q, 0.6f) || Len(q - p) < 2.5f) {
                Unput(i);
                continue;
            }
            Put(partner, {q.x, q.y, 0});
        }
        TraceOutcome after = sim_->Trace();
        // This may still be the old beam, untouched by the new piece, so the tests below look for
        // a real change.
        const Solvane::LineObj* next = Escaping(after, src);
        // A hole bends beams that pass it; anything else must be struck.
        bool ok = next && StillSolved(after, orbsPlaced_) && (it.role == Role::Hole || Touches(after, p, Radius(it)));
        if (ok) {
            V2 nf = Flat(next->from), nd = Unit(Flat(next->to) - Flat(next->from));
            // The beam that goes on needs the same 2.0 of room that the next step asks for at its
            // start.
            ok = RunInBoard(nf, nd) >= 2.0f;
            // The new beam must begin within 0.7 of the exit's centre, which shows that it came
            // through the pair.
            if (it.role == Role::Portal) ok = ok && Len(nf - V2{items_[partner].solved.x, items_[partner].solved.y}) < 0.7f;
            else if (it.role == Role::Hole) ok = ok && AngleBetween(d, nd) >= 15.0f;
            else ok = ok && (AngleBetween(d, nd) >= 20.0f || SegDistance(nf, from, from + d * 100.0f) >= 0.35f);
        }
        if (ok) return true;
        if (it.role == Role::Portal) Unput(partner);
        Unput(i);
    }
    return false;
}

// Ends a route by putting its orb on the escaping beam, and keeps it only if this orb and all
// earlier ones fill at kMinOrbRate or more.
bool Builder::PlaceOrb(size_t src, size_t i) {
    for (int tries = 0; tries < 60; ++tries) {
        TraceOutcome before = sim_->Trace();
        const Solvane::LineObj* esc = Escaping(before, src);
        if (!esc) return false;
        V2 from = Flat(esc->from), d = Unit(Flat(esc->to) - Flat(esc->from));
        float run = RunInBoard(from, d);
        // A run of 1.6 is the least for which the draw below is valid: its ends, 1.4 and run -
        // 0.2, then meet.
        if (run < 1.6f) return false;
        V2 p = from + d * Uniform(1.4f, run - 0.2f);
        p = {Snap(p.x, 0.25f), Snap(p.y, 0.25f)};
        if (!InBoard(p) || !Clear(i, p)) continue;
        Put(i, {p.x, p.y, 0});
        TraceOutcome after = sim_->Trace();
        // The new orb's board index is orbsPlaced_, so the count passed is one higher to include
        // it. The member itself goes up only on success.
        if (StillSolved(after, orbsPlaced_ + 1)) {
            ++orbsPlaced_;
            return true;
        }
        Unput(i);
    }
    return false;
}

// Puts each star on a beam of the solved board. The segments come from one trace at the top, and
// the pointers to them stay valid because `sol` lives to the end of the method. Each placement is
// traced again, as every star placed so far must be lit and the orbs must still fill.
bool Builder::PlaceStars() {
    TraceOutcome sol = sim_->Trace();
    std::vector<const Solvane::LineObj*> segs, all;
    // Not on a beam's first stretch (lit before the player moves anything) unless nothing else
    // has room.
    for (const Solvane::LineObj& l : sol.lines) {
        bool first = false;
        // A segment that begins within 0.4 of any source counts as a first stretch.
        for (size_t s : sources_) first = first || Len(Flat(l.from) - V2{items_[s].solved.x, items_[s].solved.y}) < 0.4f;
        if (l.intensity < 0.3f) continue;
        all.push_back(&l);
        if (!first) segs.push_back(&l);
    }
    // With no beam bright enough, the stage succeeds only if no star was asked for.
    if (all.empty()) return recipe_.stars == 0;
    if (segs.empty()) segs = all;
    std::set<const Solvane::LineObj*> used;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].role != Role::Star) continue;
        bool done = false;
        for (int tries = 0; tries < 80 && !done; ++tries) {
            // The choice loosens as tries run out: fresh stretches only up to try 30, then used
            // ones too, and from try 50 first stretches as well.
            const auto& from = tries < 50 ? segs : all;
            const Solvane::LineObj* l = from[static_cast<size_t>(Int(0, static_cast<int>(from.size()) - 1))];
            // Spread over the beams: a stretch that holds a star is taken again only late.
            if (tries < 30 && used.contains(l)) continue;
            V2 a = Flat(l->from), b = Flat(l->to);
            // An escaping segment ends far outside, so only the part within the board is used; a
            // start outside gives 0 and is passed over.
            float len = std::min(Len(b - a), RunInBoard(a, Unit(b - a)));
            // With 0.7 or more, the margins of 0.3 at both ends leave room to draw a place.
            if (len < 0.7f) continue;
            V2 p = a + Unit(b - a) * Uniform(0.3f, len - 0.3f);
            p = {Snap(p.x, 0.25f), Snap(p.y, 0.25f)};
            if (!InBoard(p) || !Clear(i, p, 0.1f)) continue;
            Put(i, {p.x, p.y, 0});
            TraceOutcome after = sim_->Trace();
            // Walks starsLit in step with the star items, whose order is the same on the board. It
            // moves on for unplaced stars too, or the later ones would read the wrong entry.
            size_t k = 0;
            bool lit = true;
            for (size_t j = 0; j < items_.size(); ++j)
                if (items_[j].role == Role::Star) {
                    if (items_[j].placed && !after.starsLit[k]) lit = false;
                    ++k;
                }
            if (lit && StillSolved(after, orbsPlaced_)) {
                done = true;
                used.insert(l);
            } else {
                Unput(i);
            }
        }
        if (!done) {
            if (std::getenv("SOLVANE_LEVELS_DEBUG") && std::string(std::getenv("SOLVANE_LEVELS_DEBUG")) == "2")
                for (const Solvane::LineObj* l : segs)
                    std::fprintf(stderr, "seg %.2f,%.2f -> %.2f,%.2f i=%.2f air=%d\n", l->from.x, l->from.y, l->to.x, l->to.y,
                                 l->intensity, l->InAir);
            return false;
        }
    }
    return true;
}

// Walls and pins may stand anywhere they disturb neither a star nor an orb; nothing requires them
// to block a beam.
bool Builder::PlaceObstacles() {
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        if (it.role != Role::Wall && it.role != Role::Pin) continue;
        bool done = false;
        for (int tries = 0; tries < 80 && !done; ++tries) {
            V2 p{Snap(Uniform(-kBoardHalfWidth + 0.5f, kBoardHalfWidth - 0.5f), 0.25f),
                 Snap(Uniform(-kBoardHalfHeight + 0.5f, kBoardHalfHeight - 0.5f), 0.25f)};
            if (!Clear(i, p, 0.3f)) continue;
            // Walls stand at 0, 45, 90 or 135 degrees.
            float rot = it.role == Role::Wall ? 45.0f * Int(0, 3) : 0;
            Put(i, {p.x, p.y, rot});
            TraceOutcome after = sim_->Trace();
            // The second test spares a recipe without stars from depending on how AllStarsLit
            // judges an empty list.
            bool lit = after.AllStarsLit() || recipe_.stars == 0;
            if (lit && StillSolved(after, orbsPlaced_)) done = true;
            else Unput(i);
        }
        if (!done) return false;
    }
    return true;
}

// Takes each movable piece away in turn; if all orbs still fill, the piece is not needed and the
// attempt is dropped.
bool Builder::Essential() {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].role != Role::Movable) continue;
        Park(i);
        TraceOutcome out = sim_->Trace();
        // Put back before the result is judged, so the board is in its solved state whichever way
        // the method returns.
        sim_->SetPose(S(i), items_[i].solved);
        if (out.AllOrbsFill(kMinOrbRate)) return false;
    }
    return true;
}

// Nudges one movable piece at a time by 0.05 units or 1 degree. Every orb must keep at least 80
// percent of kMinOrbRate, so a solution does not hang on an exact pose. The solved pose is
// restored on both ways out.
bool Builder::Robust() {
    const Pose nudges[] = {{0.05f, 0, 0}, {-0.05f, 0, 0}, {0, 0.05f, 0}, {0, -0.05f, 0}, {0, 0, 1}, {0, 0, -1}};
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].role != Role::Movable) continue;
        const Pose s = items_[i].solved;
        for (const Pose& n : nudges) {
            sim_->SetPose(S(i), {s.x + n.x, s.y + n.y, s.rot + n.rot});
            TraceOutcome out = sim_->Trace();
            if (!out.AllOrbsFill(kMinOrbRate * 0.8f)) {
                sim_->SetPose(S(i), s);
                return false;
            }
        }
        sim_->SetPose(S(i), s);
    }
    return true;
}

// Draws a whole starting layout, then traces it. If any piece finds no spot in 60 draws, or the
// layout gives too much away, everything is drawn again, up to 60 times.
bool Builder::PlaceStarts() {
    // Every movable piece starts clear of the others, away from its solution, and no orb fills.
    std::vector<Pose> solved;
    for (const Item& it : items_) solved.push_back(it.solved);
    for (int tries = 0; tries < 60; ++tries) {
        bool ok = true;
        std::vector<V2> taken;
        for (const Item& it : items_)
            if (it.role != Role::Movable) taken.push_back({it.solved.x, it.solved.y});
        for (size_t i = 0; i < items_.size() && ok; ++i) {
            Item& it = items_[i];
            if (it.role != Role::Movable) continue;
            bool found = false;
            for (int k = 0; k < 60 && !found; ++k) {
                V2 p{Snap(Uniform(-kBoardHalfWidth + 0.5f, kBoardHalfWidth - 0.5f), 0.5f),
                     Snap(Uniform(-kBoardHalfHeight + 0.5f, kBoardHalfHeight - 0.5f), 0.5f)};
                if (Len(p - V2{it.solved.x, it.solved.y}) < 1.5f) continue;
                bool clear = true;
                // Measures between centres: 1.2 from every fixed piece, orb and star, and from the
                // starts drawn before this one.
                for (V2 q : taken) clear = clear && Len(p - q) >= 1.2f;
                if (!clear) continue;
                it.start = {p.x, p.y, 45.0f * Int(0, 7)};
                taken.push_back(p);
                found = true;
            }
            ok = found;
        }
        if (!ok) continue;
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].role == Role::Movable) sim_->SetPose(S(i), items_[i].start);
        TraceOutcome out = sim_->Trace();
        // The solved poses go back before the layout is judged. The starting poses live on only in
        // `start`, from where Data takes them.
        for (size_t i = 0; i < items_.size(); ++i) sim_->SetPose(S(i), solved[i]);
        const long lit = std::count(out.starsLit.begin(), out.starsLit.end(), true);
        // No orb may grow at 0.001 or more. One lit star is allowed, as a star may have ended up
        // on a source's first stretch.
        if (out.OrbsFilling(0.001f) == 0 && lit <= 1) return true;
    }
    return false;
}

// The stages depend on this order. Each route is finished before the next begins, so StillSolved
// can guard the earlier orbs, and the quality tests need every piece in its solved place. A recipe
// without routes ends at "lost", since AllOrbsFill wants an orb.
std::optional<Candidate> Builder::Run() {
    Declare();
    // Walls get their size before the board is built (a scale is read once, at building).
    for (Item& it : items_)
        if (it.role == Role::Wall) {
            it.sx = Snap(Uniform(0.5f, 2.0f), 0.25f);
            it.sy = 0.25f;
        }
    // Park everything, then build the board once.
    for (size_t i = 0; i < items_.size(); ++i) items_[i].solved = {300.0f + 4.0f * i, 300.0f, 0};
    std::vector<size_t> order = FileOrder();
    simOf_.assign(items_.size(), 0);
    // Inverts the order: if item 3 comes first in the file, simOf_[3] is 0.
    for (size_t k = 0; k < order.size(); ++k) simOf_[order[k]] = k;
    sim_ = std::make_unique<BoardSim>(Data(true));
    orbsPlaced_ = 0;
    for (size_t r = 0; r < recipe_.routes.size(); ++r) {
        if (!PlaceSource(sources_[r])) return Stop("source");
        for (size_t c = 0; c < chains_[r].size(); ++c) {
            size_t i = chains_[r][c];
            if (!PlaceStep(sources_[r], i, i + 1)) return Stop("step " + items_[i].code);
        }
        if (!PlaceOrb(sources_[r], orbs_[r])) return Stop("orb");
    }
    if (!PlaceStars()) return Stop("stars");
    if (!PlaceObstacles()) return Stop("obstacles");
    if (!sim_->Trace().AllOrbsFill(kMinOrbRate)) return Stop("lost");
    if (!Essential()) return Stop("essential");
    if (!Robust()) return Stop("robust");
    if (!PlaceStarts()) return Stop("start");

    Candidate c;
    c.level = Data(false);
    Solvane::LevelData solvedData = Data(true);
    std::vector<SolvedPose> poses;
    for (size_t k = 0; k < solvedData.items.size(); ++k) {
        const Solvane::LevelItem& li = solvedData.items[k];
        bool movable = false;
        // A LevelItem carries no role, so it is matched by code. This holds as long as no fixed
        // piece shares its code with a movable one.
        for (const Item& it : items_) movable = movable || (it.role == Role::Movable && it.code == li.id);
        if (!movable) continue;
        poses.push_back({li.uid, li.world_x, li.world_y, li.z_rotation});
        ++c.movable;
    }
    c.solution = SolutionText(poses);
    // Releases the engine this board owns, since only one board may exist at a time.
    sim_.reset();
    return c;
}

} // namespace

// Returns the first attempt that passes every stage, or nullopt after `attempts` failures. Each
// builder ends with its loop pass, so its board is gone before the next is built.
std::optional<Candidate> Generate(const Recipe& recipe, uint32_t seed, int attempts) {
    for (int a = 0; a < attempts; ++a) {
        // Spreads the seeds so that neighbouring ones share no attempts while `attempts` is at
        // most 7919: seed 2, attempt 3 gives 15841. Overflow wraps harmlessly in unsigned
        // arithmetic.
        Builder b(recipe, seed * 7919u + static_cast<uint32_t>(a));
        if (std::optional<Candidate> c = b.Run()) return c;
    }
    if (std::getenv("SOLVANE_LEVELS_DEBUG"))
        for (const auto& [why, n] : gStops) std::fprintf(stderr, "  stopped at %s: %d\n", why.c_str(), n);
    gStops.clear();
    return std::nullopt;
}

// Writes one entry for each piece, joined by "|", such as k=3-mirror:p=(position):r=(rotation),
// where both vectors have the form Vector3ToString gives them. The position's z is 0 and the
// rotation is about z alone. No poses give an empty text.
std::string SolutionText(const std::vector<SolvedPose>& poses) {
    std::string out;
    for (const SolvedPose& p : poses) {
        if (!out.empty()) out += "|";
        out += "k=" + p.uid + ":p=" + Solvane::Game::Vector3ToString(p.x, p.y, 0) +
               ":r=" + Solvane::Game::Vector3ToString(0, 0, p.rot);
    }
    return out;
}

// Gives boards with the same pieces in the same places the same text, whatever their order. The
// uid is left out because it depends on that order.
std::string NormalisedBoard(const Solvane::LevelData& level) {
    std::vector<std::string> parts;
    // Rounds to hundredths and writes whole numbers, so 1.25 becomes 125 and tiny float
    // differences vanish.
    auto r = [](float v) { return std::to_string(static_cast<long>(std::lround(v * 100))); };
    for (const Solvane::LevelItem& it : level.items) {
        // The "-" keeps a piece without a colour apart from one with colour 0.
        std::string s = it.id + "|" + (it.color_id ? std::to_string(*it.color_id) : "-") + "|" + r(it.world_x) + "|" +
                        r(it.world_y) + "|" + r(std::fmod(std::fmod(it.z_rotation, 360.0f) + 360.0f, 360.0f));
        if (it.scale_x && it.scale_y) s += "|" + r(*it.scale_x) + "|" + r(*it.scale_y);
        parts.push_back(s);
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& p : parts) out += p + ";";
    return out;
}

// Writes the level as indented JSON, wrapped in the content and level_data envelope. Each item has
// the same eight keys, with null for a scale or colour it lacks.
std::string LevelFileText(const Solvane::LevelData& level) {
    engine::Json items = engine::Json::array();
    for (const Solvane::LevelItem& it : level.items) {
        engine::Json j = engine::Json::object();
        j["id"] = it.id;
        j["uid"] = it.uid;
        j["world_x"] = engine::FloatToJson(it.world_x);
        j["world_y"] = engine::FloatToJson(it.world_y);
        j["z_rotation"] = engine::FloatToJson(it.z_rotation);
        // Both branches are made Json because the conditional operator needs one common type.
        j["scale_x"] = it.scale_x ? engine::Json(engine::FloatToJson(*it.scale_x)) : engine::Json(nullptr);
        j["scale_y"] = it.scale_y ? engine::Json(engine::FloatToJson(*it.scale_y)) : engine::Json(nullptr);
        j["color_id"] = it.color_id ? engine::Json(*it.color_id) : engine::Json(nullptr);
        items.push_back(std::move(j));
    }
    engine::Json data = engine::Json::object();
    data["screen_width"] = level.screen_width;
    data["screen_height"] = level.screen_height;
    data["items"] = std::move(items);
    // Written as null whatever the level's own record holds.
    data["record"] = nullptr;
    engine::Json env = engine::Json::object();
    env["system_name"] = "solvane";
    env["level_data"] = std::move(data);
    engine::Json doc = engine::Json::object();
    doc["content"] = std::move(env);
    return doc.dump(2) + "\n";
}

} // namespace levels
