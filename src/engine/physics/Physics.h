// Scene queries and world-wide physics settings.
//
// Casts and overlaps see every collider in the world, triggers included
// unless asked otherwise, filtered by a layer mask (bit i = layer i). Before
// answering they push to the world the transforms moved by code since the
// last step, for the colliders on the mask's layers, so a query right after
// moving an object sees it where it now is. (A layer changed since the last
// step counts from the next step on.) Shapes that already overlap the start
// of a box or sphere cast are not reported (use OverlapBox / OverlapSphere
// for them); a ray that starts inside a collider does not hit it.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

class Rigidbody;
class Transform;

enum class QueryTriggerInteraction {
  UseGlobal,  // Physics::queriesHitTriggers()
  Ignore,
  Collide,
};

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  /// From the cast's origin along its direction (the swept shape's travel for box and sphere casts).
  float distance = 0.0f;
  Ref<Collider> collider;

  Transform* transform() const;
  /// The collider's attached rigidbody, if any.
  Rigidbody* rigidbody() const;
};

class Physics {
 public:
  static constexpr int kAllLayers = -1;
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static Vec3 gravity();
  static void gravity(const Vec3& g);
  /// Whether queries with UseGlobal hit triggers (default true).
  static bool queriesHitTriggers();
  static void queriesHitTriggers(bool on);

  /// Layers a and b stop (or start again) colliding and reporting triggers.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  /// Layers a and b keep colliding but stop (or start again) reporting
  /// triggers: no trigger pair between them forms, so a trigger no one
  /// listens to costs nothing against, say, a road's triangle meshes.
  static void IgnoreLayerTriggers(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerTriggers(int a, int b);

  /// Pushes every transform change to the world now (queries do it themselves).
  static void SyncTransforms();

  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      int layerMask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  /// Every collider along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                            int layerMask = kAllLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  /// Sweeps a box of `halfExtents`, turned by `orientation`, from `center`
  /// along `direction`; the nearest hit within maxDistance.
  static bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                      const Quat& orientation = Identity(), float maxDistance = kInfinity, int layerMask = kAllLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                      const Quat& orientation = Identity(), float maxDistance = kInfinity, int layerMask = kAllLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = kAllLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  /// Colliders overlapping the box or sphere, in creation order.
  static std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                           const Quat& orientation = Identity(), int layerMask = kAllLayers,
                                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = kAllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
