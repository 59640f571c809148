// Registries of enabled cameras and the late-frame drive of every brain.
#include "engine/camera/CameraSystem.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
  // A repeated add keeps the item's old place. Order matters: both lookups below settle ties by
  // it.
  for (auto& r : list)
    if (r == item) return;
  list.emplace_back(item);
}
template <class T>
void RemoveItem(std::vector<Ref<T>>& list, T* item) {
  // Also drops references that have become null, so dead entries go at the next removal. The rest
  // keep their order.
  std::erase_if(list, [&](const Ref<T>& r) { return !r || r == item; });
}
}  // namespace

void CameraSystem::Add(Camera* c) { AddOnce(cameras_, c); }
void CameraSystem::Remove(Camera* c) { RemoveItem(cameras_, c); }
void CameraSystem::Add(VirtualCamera* v) { AddOnce(virtualCameras_, v); }
void CameraSystem::Remove(VirtualCamera* v) { RemoveItem(virtualCameras_, v); }
void CameraSystem::Add(CameraBrain* b) { AddOnce(brains_, b); }
void CameraSystem::Remove(CameraBrain* b) { RemoveItem(brains_, b); }

Camera* CameraSystem::MainCamera() const {
  Camera* first = nullptr;
  for (auto& r : cameras_) {
    Camera* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (c->CompareTag("MainCamera")) return c;
    // Only a fallback: the walk goes on, since a tagged camera may come later.
    if (!first) first = c;
  }
  return first;
}

VirtualCamera* CameraSystem::LiveVirtualCamera() const {
  VirtualCamera* best = nullptr;
  for (auto& r : virtualCameras_) {
    VirtualCamera* v = r.get();
    if (!v || !v->isActiveAndEnabled()) continue;
    // With >= a later entry wins a tie: priorities 10, 20, 20 give the third.
    if (!best || v->priority() >= best->priority()) best = v;
  }
  return best;
}

void CameraSystem::LateUpdate() {
  // A brain's work may enable or disable cameras; walk a copy (kept between
  // frames, so the copy allocates nothing once it has grown).
  brainsScratch_ = brains_;
  const float dt = Time::deltaTime();
  // Each brain is checked at its turn, because an earlier one may have disabled it. A brain added
  // during the walk is only in brains_ and waits for the next frame.
  for (auto& r : brainsScratch_)
    if (CameraBrain* b = r.get(); b && b->isActiveAndEnabled()) b->UpdateCamera(dt);
}

void CameraSystem::OnReset() {
  cameras_.clear();
  virtualCameras_.clear();
  brains_.clear();
  // The scratch list still holds the last frame's references, so it is emptied too.
  brainsScratch_.clear();
}

}  // namespace engine
