/*
 * Computes world poses by recursing up the parent chain on each call, with nothing cached, so a
 * changed ancestor shows in the next read. World setters convert their input into the parent's
 * space and store only local values.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

#include <cmath>

namespace engine {

namespace {
// A divisor within 1e-12 of zero gives 0, which keeps infinities and NaN from flattened axes out
// of the pose.
float SafeDiv(float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; }
Vec3 SafeDiv(Vec3 a, Vec3 b) { return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)}; }
Quat Unit(Quat q) {
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return std::fabs(len2 - 1.0f) > 1e-5f ? q.Normalized() : q;
}
} // namespace

void Transform::SetLocalRotation(Quat q) { localRotation_ = Unit(q); }

Transform* Transform::Parent() const {
    SceneObject* p = owner_->Parent();
    return p ? &p->GetTransform() : nullptr;
}

// ---- World pose ----

Vec3 Transform::Position() const {
    Transform* p = Parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::Rotation() const {
    Transform* p = Parent();
    return p ? Unit(p->Rotation() * localRotation_) : localRotation_;
}

Vec3 Transform::LossyScale() const {
    Transform* p = Parent();
    return p ? Scale(p->LossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 world) {
    Transform* p = Parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quat world) {
    Transform* p = Parent();
    // Rotation() multiplies the parent's rotation on the left, so its inverse goes on the left
    // here. For a parent at 90 degrees about z and a world goal of 120, the local value is 30.
    localRotation_ = Unit(p ? p->Rotation().Inverse() * world : world);
}

void Transform::SetPositionAndRotation(Vec3 position, Quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

// ---- Conversions ----

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then rotate, then translate; InverseTransformPoint undoes these in the opposite
    // order.
    Vec3 inParent = localPosition_ + localRotation_ * Scale(localScale_, local);
    Transform* p = Parent();
    return p ? p->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Transform* p = Parent();
    Vec3 inParent = p ? p->InverseTransformPoint(world) : world;
    return SafeDiv(localRotation_.Inverse() * (inParent - localPosition_), localScale_);
}

Vec3 Transform::TransformVector(Vec3 local) const {
    Vec3 inParent = localRotation_ * Scale(localScale_, local);
    Transform* p = Parent();
    return p ? p->TransformVector(inParent) : inParent;
}

void Transform::RotateZ(float degrees) {
    localRotation_ = Unit(localRotation_ * Quat::AngleAxis(degrees, Vec3::Forward()));
}

} // namespace engine
