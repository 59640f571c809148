// CameraSystem: the registry of enabled cameras, virtual cameras and brains,
// and the late-frame hook that lets every brain move its camera after all
// components' LateUpdate (so targets moved in any update are seen this frame).
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace engine {

class Camera;
class VirtualCamera;
class CameraBrain;

class CameraSystem : public System {
 public:
  /// After other late-frame systems, before rendering.
  int Order() const override { return 50; }
  void LateUpdate() override;
  void OnReset() override;

  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(VirtualCamera* v);
  void Remove(VirtualCamera* v);
  void Add(CameraBrain* b);
  void Remove(CameraBrain* b);

  /// First enabled camera tagged "MainCamera", else the first enabled camera.
  Camera* MainCamera() const;
  /// The enabled virtual camera with the highest priority; among equals the
  /// one enabled last. Null when none is enabled.
  VirtualCamera* LiveVirtualCamera() const;

 private:
  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<VirtualCamera>> virtualCameras_;
  std::vector<Ref<CameraBrain>> brains_;
  std::vector<Ref<CameraBrain>> brainsScratch_;
};

}  // namespace engine
