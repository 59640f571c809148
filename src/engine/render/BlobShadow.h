// BlobShadow: a soft dark disc on the ground under its object, the game's
// stand-in for real shadows. The ground is a horizontal plane at
// groundHeight(), or what groundProbe() reports (a ray down, say). The disc
// shrinks and fades as the object rises and is gone above fadeHeight().
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class BlobShadow : public Component {
 public:
  /// Finds the ground under `from` (world); false when there is none.
  using GroundProbe = std::function<bool(const Vec3& from, float& groundY)>;

  BlobShadow() = default;
  BlobShadow(const BlobShadow&) = default;

  /// Disc radius in metres when the object touches the ground.
  float radius() const { return radius_; }
  void radius(float r) { radius_ = r; }
  /// Darkness at contact, 0..1.
  float opacity() const { return opacity_; }
  void opacity(float a) { opacity_ = a; }
  /// World y of the ground plane when there is no probe.
  float groundHeight() const { return groundHeight_; }
  void groundHeight(float y) { groundHeight_ = y; }
  /// Height above the ground (metres) at which the shadow has faded out.
  float fadeHeight() const { return fadeHeight_; }
  void fadeHeight(float h) { fadeHeight_ = h; }
  const GroundProbe& groundProbe() const { return probe_; }
  void groundProbe(GroundProbe p) { probe_ = std::move(p); }

  struct Placement {
    bool visible = false;
    Vec3 center{0.0f};  // on the ground, world
    float radius = 0.0f;
    float alpha = 0.0f;
  };
  /// Where the disc goes this frame.
  Placement Place() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float radius_ = 0.45f;
  float opacity_ = 0.45f;
  float groundHeight_ = 0.0f;
  float fadeHeight_ = 4.0f;
  GroundProbe probe_;
};

}  // namespace engine
