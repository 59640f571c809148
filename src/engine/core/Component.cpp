/*
 * Answers a component's questions through its owning GameObject and passes enabling and coroutine
 * calls on to Runtime. Without an owner, transform() is null, the checks are false and enabled()
 * only stores the flag.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

Component::Component() = default;

// The hook mask is copied along with the enabled flag; owner, list slots and lifecycle flags keep
// their defaults, so the copy never claims the original's slots.
Component::Component(const Component& other) : Object(other), hooks_(other.hooks_), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && alive(); }

bool Component::CompareTag(const std::string& tag) const { return owner_ && owner_->CompareTag(tag); }

void Component::enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The new flag is already stored; an inactive or dying component just runs no activation step
  // now.
  if (!owner_ || !owner_->activeInHierarchy() || destroying_) return;
  if (on)
    Runtime::ActivateComponent(this);
  else
    Runtime::DeactivateComponent(this, false);
}

CoroutineId Component::StartCoroutine(Coroutine c) { return Runtime::StartCoroutine(this, std::move(c)); }
void Component::StopCoroutine(CoroutineId id) { Runtime::StopCoroutine(this, id); }
void Component::StopAllCoroutines() { Runtime::StopCoroutines(this); }

}  // namespace engine
