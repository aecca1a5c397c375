// LightSource.h: the beam emitter and the beam tracer.
//
// Each source sends one beam from its origin (`Origin`, else its first child) along the
// origin's up direction. While light is dirty (marked in this frame or one of the two before),
// every source forgets what its last trace lit and traces again: a depth-first chain of
// straight segments that ends in nothing, a wall, a collector, coloured glass of another
// colour, a black hole, or at the depth or intensity limit; portals move it, black holes bend
// it step by step, glass reflects, refracts or splits it (reflected branch first).
//
// Limits: the depth bound (`MaxRaycastsOverride`, else the configuration's `max_raycasts`)
// applies per branch; one trace also has a budget of `kCastBudget` casts, reported once per
// trace when reached, so splitting glass cannot blow up. Rays are finite. A glass a branch
// must skip is left out of that one cast by identity; layers are never changed. A portal
// without a live partner ends the beam like a wall. The first source that traces in a frame
// syncs the query world, clears every glass record and resets every collector, so the shares
// of all sources add up whatever their order. Script order `kScriptOrder`: after the frame
// start, before the collectors.
//
// Cost: a trace allocates nothing once its buffers have grown. The layer masks, the depth bound
// and the cutoff are taken once per trace, the origin's world pose only when a local pose along
// its parent chain changed; a segment is recorded as plain values (its label is
// made when read); the glass list of a branch is a run of one shared buffer, copied only where a
// refraction changes it; what a struck object carries (collector, portal, hole, glass) is looked
// up once for all sources, until a component, a parent or a tag changes anywhere, and an object
// struck again within a trace is not searched for in the lit lists again; the surface
// maths use the vectors' sines and cosines instead of angles; and a segment that ends where its cast hit takes the stars it crosses from that cast's walk.
#pragma once

#include "game/board/Colors.h"
#include "game/board/Lines2.h"
#include "game/board/WorldElement.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/physics2d/World2D.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace engine {
class World;
}

namespace Solvane {

class Collider2D;
class Glass;
class LightCollector;
class BlackHole;
class Portal;

// A piece that beams light up while they cross it (stars); AddLight once per crossing segment.
class LightReceiver {
public:
    virtual ~LightReceiver() = default;
    virtual void AddLight(float intensity) = 0;
};

class LightSource : public WorldElement {
public:
    // Runs after the frame start and before the collectors.
    static constexpr int kScriptOrder = 10;
    // Most casts one trace may spend.
    static constexpr int kCastBudget = 20000;

    // --- Settings (per piece) ---
    float minRayDistance = 0.1f;      // hits nearer than this to the ray origin are retried
    float minSparksIntensity = 0.4f;  // sparks need at least this intensity
    float MirrorIntensityMul = 0.95f; // intensity kept by a pure mirror reflection
    float MaxRayDistance = 100;       // length of a segment that hits nothing
    bool ShowDebug = false;           // developer rays (no effect on the game)
    bool DoRaycasts = true;           // false: one straight segment, no casts
    bool Active = true;               // an inactive source traces nothing
    bool ShowLines = true;            // segments go to the frame's list
    float defaultEpsilon = 0.001f;    // ray start offset, and the smallest allowed
    float SourceIntensity = 1;        // intensity at the origin
    bool IsWhite = false;             // emits white (-1)
    float intensityCutoff = 0.1f;     // branches weaker than max(this, 0.01) stop
    bool UseFrensel = false;          // Fresnel instead of Schlick
    float Air_n = 1;                  // index of air
    int MaxRaycastsOverride = -1;     // depth bound when above 0
    bool PassThroughWrongOrb = true;  // pass-through collectors of other colours are invisible
    engine::Ref<engine::SceneObject> Origin;  // emitting point (else the first child)
    Solvane::ColorID ColorID = Solvane::ColorID::Red;  // beam colour id
    engine::Color Color{1, 0, 0, 1};  // beam colour

    // Collectors the beam treats as absent.
    std::set<const LightCollector*> ignoreList;

    // Objects (instance ids, sorted) struck by the current trace, and those struck by earlier
    // traces that are still lit. An object newly in the first gets the spark rule, newly in the
    // second the contact haptic; one that leaves the second loses its sparks. Sorted lists rather
    // than sets, so a trace allocates nothing once they have grown.
    std::vector<uint64_t> objectsHitByLightThisFrame;
    std::vector<uint64_t> objectsHitByLightPerpetual;
    // This source's spark effect per struck object (instance id), made on first need.
    std::map<uint64_t, engine::Ref<engine::SceneObject>> goPeMap;

    // --- Light dirty mark (global) ---
    // Frame number of the last mark.
    static int64_t dirty_frame;
    // Marks light dirty in the current frame.
    static void SetDirty();
    // Dirty in the marking frame and the two after it.
    static bool IsDirty();
    // Forgets the mark (a new run or level).
    static void ResetDirty();
    // While set, every source marks light dirty; the first active update clears it.
    static bool force_dirty;
    // Called when a beam newly lights an object (the contact haptic); may be empty.
    static std::function<void(engine::SceneObject&)> OnContact;

    // --- Reads ---
    // Collectors reached by the last trace.
    const std::vector<engine::Ref<LightCollector>>& CollectorsHit() const { return collectorsHit_; }
    // The last segment drawn.
    const LineObj& LastLine() const { return lastLine_; }
    // Casts spent by the last trace, and whether it ran out of budget.
    int CastsLastTrace() const { return casts_; }
    bool BudgetReachedLastTrace() const { return budgetReached_; }

    // --- Operations ---
    // Recolours the source (white is -1).
    void ApplyColorId(Solvane::ColorID colorId);
    // Traces the beam now (what a dirty update does after its resets).
    void Trace();
    // Forgets what the last traced frame recorded, as the first source of a frame does after its
    // sync: every glass's beam record is emptied and every collector of the world reset.
    static void ClearRecords(engine::World& world, int64_t frame);
    // Traces one ray and everything that follows from it.
    void CastRayAndDrawLine(engine::Vec3 start3d, engine::Vec2 dir2d, float epsilon, int n, float intensity,
                            bool inAir, float currRefractionIndex, const std::vector<Glass*>& impacts,
                            bool allowZeroDistanceCastHit, Glass* ignoredGlass);
    // Records one segment (lights the stars it crosses).
    const LineObj& DrawLine(engine::Vec3 from, engine::Vec3 to, bool inAir, float intensity);

    // --- Effects (LightSourceEffects.cpp) ---
    // Gives every particle system of `effect` (the object and those below) this beam's colour.
    void SetPEColor(engine::SceneObject& effect) const;
    // The refraction index, for this beam's colour, of the glass whose body (layer "GlassBody")
    // contains the point; `Air_n` outside every glass.
    float GetRefractionIndexAt(engine::Vec2 point) const;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The glass pieces a branch is inside, innermost last: a run of impacts_.
    struct ImpactList {
        uint32_t begin = 0;
        uint32_t count = 0;
    };
    // What the tracer reads of a struck collider's object.
    struct HitTarget {
        const Collider2D* collider = nullptr;   // the key
        engine::ColliderHandle handle;          // the collider's handle when looked up
        engine::SceneObject* object = nullptr;  // the collider's object
        uint64_t objectId = 0;                  // its instance id
        LightCollector* collector = nullptr;    // its collector (a source's ignore list applies at use)
        Portal* portal = nullptr;
        BlackHole* hole = nullptr;
        Glass* glass = nullptr;                 // the parent's glass
        LightReceiver* receiver = nullptr;      // a lit piece (stars)
        bool wallTag = false;                   // the collider carries the tag "wall"
        uint64_t struckIn = 0;                  // the trace that last recorded its object as struck
    };

    // Struck objects, shared by every source and kept across traces while the scene's structure
    // (components, parents), the query world and its tags stay as they were when looked up.
    struct TargetCache {
        uint64_t structure = ~0ull;               // SceneObject::StructureVersion at the look-ups
        const engine::World2D* world = nullptr;   // the query world they were made in
        uint64_t tags = ~0ull;                    // its TagsVersion
        std::vector<HitTarget> targets;           // in look-up order
        std::vector<int32_t> slots;               // by the collider's slot in the query world: its target, or -1
    };
    static TargetCache targets_;
    // Numbers the traces of every source, so a target can tell whether this one struck it yet.
    static uint64_t traceSerial_;

    // The beam's start and unit direction from the origin's transform: computed again only when
    // a local pose along the origin's parent chain differs in any bit from the last trace's.
    struct OriginPose {
        static constexpr int kLevels = 6;        // longer chains are computed every time
        struct Level {
            const engine::Transform* transform;  // the level's transform
            float pose[10];                      // its local position, rotation and scale
        };
        Level levels[kLevels];
        int count = -1;                          // levels held (-1: nothing yet)
        engine::Vec3 start;
        engine::Vec2 dir;
    };
    void OriginRay(const engine::Transform& t, engine::Vec3& start, engine::Vec2& dir);
    int MaxDepth() const;
    uint32_t CastMask() const;
    void BeginTrace();
    void Cast(engine::Vec3 start3d, engine::Vec2 dir, float epsilon, int n, float intensity, bool inAir, float n1,
              ImpactList impacts, bool allowZeroDistanceCastHit, Glass* ignoredGlass);
    // A branch of this intensity is traced at all (Cast ends one below the cutoff at once).
    bool Continues(float intensity) const { return !(intensity < cutoff_); }
    void Interact(Glass& g, engine::Vec3 h, engine::Vec2 nrm, engine::Vec2 dir, int n, float intensity, bool inAir,
                  float n1, ImpactList impacts);
    void Draw(engine::Vec3 from, engine::Vec3 to, bool inAir, float intensity, bool starsGathered);
    // Lights the stars the segment a -> b crosses (out of line: most boards have none).
    void LightStars(engine::Vec2 a, engine::Vec2 b, float intensity, bool starsGathered);
    HitTarget& TargetOf(Collider2D& collider, engine::ColliderHandle handle);
    HitTarget& LookUpTarget(Collider2D& collider, engine::ColliderHandle handle);
    // The shared targets were looked up in this trace's world, with its scene and tags as they are.
    bool TargetsCurrent() const;
    bool Inside(ImpactList list, const Glass* g) const;
    // Room for n more entries at impactsEnd_ (not yet counted in use).
    Glass** ImpactRoom(uint32_t n);
    void GrowImpacts(uint32_t n);
    void AddCollector(LightCollector* c);
    // Records a struck object: the spark rule for this trace, the contact haptic once per lighting.
    // A target this trace struck already is in both lists: nothing to look up.
    void Struck(HitTarget& target, engine::Vec2 h, engine::Vec2 nrm, float intensity);
    void StruckFirst(HitTarget& target, engine::Vec2 h, engine::Vec2 nrm, float intensity);
    void SparkRule(engine::SceneObject& obj, engine::Vec2 h, engine::Vec2 nrm, float intensity);
    // Objects that left the perpetual set lose their sparks.
    void DarkenUnlit();
    void StopSparks();
    void DestroySparks();
    void MakeOriginEffect();

    bool firstDirty_ = false;                               // until the first active trace
    std::vector<engine::Ref<LightCollector>> collectorsHit_; // reached by the last trace
    LineObj lastLine_;                                      // last segment drawn
    int casts_ = 0;                                         // casts of the current trace
    bool budgetReached_ = false;                            // the current trace ran out

    // Per trace (taken at its start) and its reused buffers.
    bool inTrace_ = false;                                  // Trace is running
    uint64_t trace_ = 0;                                    // this trace's number (traceSerial_)
    engine::World2D* world_ = nullptr;                      // the query world
    const std::vector<BlackHole*>* holes_ = nullptr;        // every black hole (none: no bending to ask about)
    uint32_t castMask_ = 0;                                 // the beam's layers
    uint32_t starMask_ = 0;                                 // "Star"
    uint32_t masksVersion_ = ~0u;                           // layer names the masks were made from
    int masksColor_ = -99;                                  // colour and pass-through they were made for
    bool masksPassThrough_ = false;
    bool starsPresent_ = false;                             // an enabled collider on "Star" exists
    int maxDepth_ = 0;                                      // the depth bound
    float cutoff_ = 0;                                      // the intensity floor
    double lambda_ = 0;                                     // the beam colour's wavelength (micrometres)
    std::optional<engine::Color> lambdaColor_;              // the colour lambda_ was computed for (none yet)
    engine::QueryFilter castFilter_;                        // the beam's layers; the glass a cast leaves out
    std::vector<Glass*> impacts_;                           // the branches' glass lists, up to impactsEnd_
    uint32_t impactsEnd_ = 0;                               // end of the runs in use
    std::vector<engine::RaycastHit2D> starHits_;            // stars crossed by one segment
    std::vector<engine::ColliderHandle> starCandidates_;    // stars whose box a cast's walk reached
    OriginPose originPose_;                                 // the last trace's start and direction
};

} // namespace Solvane
