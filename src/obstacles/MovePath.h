// MovePath: one smooth pass through marker objects. Passes either repeat
// (a second apart) or, for a copy spawned from the pool, end by giving the
// copy's root back to the pool.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Ease.h"

/// One complete material set for a mesh renderer, in its slot order.
struct MaterialInfor {
  std::vector<std::shared_ptr<engine::Material>> materials;
};

class MovePath : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> points;
  std::vector<engine::Vec3> vtMove;
  bool isSetPos = false;
  float timeMove = 0.0f;
  engine::Ease easeMove = engine::Ease::Unset;
  bool isStart = false;
  bool isRandomMaterial = false;
  engine::Ref<engine::MeshRenderer> mesh;
  std::vector<MaterialInfor> materials;

  /// Path resolution of the pass (arc-length samples per segment).
  static constexpr int kPathResolution = 10;
  /// Real-time pause between looping passes.
  static constexpr float kLoopRest = 1.0f;

  void Awake() override;
  void Start() override;
  /// Makes room in vtMove for a pass through every marker. A copy stored
  /// inactive in the pool wakes only on its first spawn, in the race: its
  /// owner calls this when the pool is made.
  void ReservePath();
  /// Runs one pass now; with isLoop the passes repeat.
  void MoveFollowPath(bool isLoop);
  /// Gives the mesh a random entry of materials.
  void RandomMaterial();
  /// Rebuilds vtMove from the markers unless isSetPos is set.
  void SetPointMove();
  void VisitRefs(engine::RefVisitor& v) override {
    v(points);
    v(mesh);
  }

 private:
  bool CheckData();
  void EndPass(bool loop);
  bool reported_ = false;
};
