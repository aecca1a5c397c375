// Transform.h: the local pose of a scene object (position, rotation, scale relative to its
// parent) and the world pose derived from the parent chain. World values are computed on
// demand; pieces on the level plane only turn about z, where the chain is exact. With a
// non-uniformly scaled, rotated parent the world scale is the usual lossy approximation.
#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return *owner_; }
    // The parent's transform, or null for a root.
    Transform* Parent() const;

    // --- Local pose ---
    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    // Stored as given when already of unit length, else normalised.
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation_ = Quat::Euler(degrees); }

    // --- World pose ---
    Vec3 Position() const;
    Quat Rotation() const;
    // World scale as the product of the chain's local scales.
    Vec3 LossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    // Sets the world position and rotation together.
    void SetPositionAndRotation(Vec3 position, Quat rotation);

    // --- Conversions ---
    // Local point to world.
    Vec3 TransformPoint(Vec3 local) const;
    // World point to local (zero scale axes map to 0).
    Vec3 InverseTransformPoint(Vec3 world) const;
    // Local direction to world (rotation only).
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
    // Local vector to world (rotation and scale, no translation).
    Vec3 TransformVector(Vec3 local) const;
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    // Turns by `degrees` about z in local space (the level-plane rotation).
    void RotateZ(float degrees);

private:
    SceneObject* owner_;                       // the object this pose belongs to
    Vec3 localPosition_{};                     // relative to the parent
    Quat localRotation_ = Quat::Identity();    // relative to the parent
    Vec3 localScale_ = Vec3::One();            // relative to the parent
};

} // namespace engine
