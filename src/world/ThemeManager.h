// The theme of one load of the game scene: at its creation it draws a theme
// and one of that theme's decoration layouts (stored in the player data),
// at its first frame, after the level builder has laid the roads, it
// paints the roads, the sky, the water and the fog and lays the layout.
// It lives and dies with the game scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "engine/core/GameObject.h"
#include "world/ThemeData.h"

namespace engine {
class Material;
class Skybox;
}  // namespace engine

class ThemeManager : public GameCommon::SingletonBind<ThemeManager> {
 public:
  int curTheme = 0;
  ThemeInfo curThemeInfo;
  ThemeData* data = nullptr;
  /// The container of the built road pieces.
  engine::Ref<engine::Transform> tranRoad;
  /// The camera's sky; none: the scene's sky (render settings).
  engine::Ref<engine::Skybox> skybox;
  /// The water surface's material.
  std::shared_ptr<engine::Material> water;
  std::string colorName = "_Color";
  std::string colorDeepName = "_DeepColor";
  int curDeco = 0;
  DecoData curDecoData;
  /// The container of the decorations.
  engine::Ref<engine::Transform> tranDeco;
  /// The water surface; none: the water is left where it is.
  engine::Ref<engine::Transform> tranWater;

  /// Clearance kept between a decoration's footprint and a road's edge, world units.
  static constexpr float kCourseClearance = 6.0f;
  /// Half the widest road piece, rails included.
  static constexpr float kRoadHalfWidth = 2.5f;
  /// Least drop from the lowest point of the course to the water, world units
  /// (a course laid at height 0 over the scene's water 2 m below).
  static constexpr float kWaterBelowCourse = 2.0f;

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;

  /// The applied theme (a default one when there is no theme data).
  const ThemeInfo& GetCurrentThemeInfor();
  void LoadTheme();
  /// Draws a theme and one of its layouts and stores both in the player data.
  void RandomTheme();
  /// A layout drawn from the current theme's list; not stored.
  void RandomDeco();
  void GetAllRoad();
  void LoadDeco();
  /// Authoring aid: the scene's sky, water colours and fog into the current theme.
  void SetThemeInfo();
  ThemeData* GetData() const { return data; }

 protected:
  void OnAwake() override;

 private:
  /// Moves decorations that would stand on a road out sideways until clear.
  void KeepCourseClear();
  /// Lowers the water (and the layout with it) under a course that descends
  /// below the scene's water height; never raises it above that height.
  void SinkWaterUnderCourse();
  /// Points every 2 m along every laid road.
  std::vector<engine::Vec3> CoursePoints() const;
  float waterHeight_ = 0.0f;  // the scene's own water height, taken at the first load
  bool waterHeightKnown_ = false;
  float decoDrop_ = 0.0f;  // how far the water was lowered: the layout goes down as far
  bool ThemeInRange() const;
};
