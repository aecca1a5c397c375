/*
 * Answers a component's questions from its owner and its registry entry, and passes each real
 * change of the enabled flag to the World while the component is attached and undestroyed.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_ && !destroyed_) owner_->GetWorld().Refresh(*this);
}

std::string Component::TypeName() const { return type_ ? type_->name : std::string{}; }

} // namespace engine
