// Spawner.h: makes copies of a piece template at a point, one every `interval` seconds, each
// growing into view and then carried away in a straight line by an AutoMover.
//
// From its start, for the life of the object:
//   while Active: when `interval` > 0 and a `Template` is named, a copy of the template is made
//       at `SpawnPoint`'s world position and rotation beside the spawner (under its parent, so
//       it leaves with the spawner's level), prepared (`Fixes`), grown from scale 0 to its own
//       scale over `ScaleDuration`, and given an AutoMover with `velocity` along its up
//       direction; then it waits `interval` seconds;
//   while not Active: it waits 0.1 seconds and looks again.
// A template that is not shipped is logged once and nothing is spawned. A switch drives
// `Active`. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace Solvane {

class Spawner : public engine::Component {
public:
    static constexpr float kInactivePoll = 0.1f;  // seconds between looks while inactive

    bool Active = true;                           // spawns only while active
    std::string Template;                         // item code of the piece template to copy
    engine::Ref<engine::SceneObject> SpawnPoint;  // where copies appear (the spawner without one)
    float interval = 2;                           // seconds between copies (0 or less: none)
    float velocity = 5;                           // units per second of each copy's mover
    float ScaleDuration = 1;                      // seconds a copy takes to grow to its scale

    // Prepares a spawned piece: a draggable one cannot be handled; then every extra fix.
    static void Fixes(engine::SceneObject& piece);
    // Further preparations for kinds of piece that need one (a balloon stops its own drift).
    static inline std::vector<std::function<void(engine::SceneObject&)>> ExtraFixes;

    // Makes one copy now (ignoring Active and the wait); null when the template cannot be made.
    engine::SceneObject* SpawnOne();
    // Copies made so far.
    int SpawnedCount() const { return spawned_; }

protected:
    void Start() override;
    void Update() override;

private:
    float wait_ = 0;         // seconds until the loop looks again
    bool started_ = false;   // the loop runs
    bool reported_ = false;  // the missing template was logged
    int spawned_ = 0;
};

} // namespace Solvane
