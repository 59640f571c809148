// The themes and decoration layouts (data asset "ThemeData"): each theme
// gives the sky, the fog, the water's two colours, the road materials, the
// level label's colour and the layouts that may come with it; each layout
// places decoration templates (PrefabsCache.deco) around the course.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataReader.h"
#include "engine/math/Math.h"

namespace engine {
class Material;
}

enum class DecoType : int32_t {
  AirBallon = 0,
  Mountain = 1,
  Lighthouse = 2,
  IceMountain = 3,
  MountainBallon = 4,
  BallonLightHouse = 5,
  MoutainLightHouse = 6,
  IceMoutainLightHouse = 7,
};
inline constexpr int kDecoTypeCount = 8;

struct WaterCollor {
  engine::Vec4 color{0.35f, 0.8f, 0.95f, 1.0f};
  engine::Vec4 colorDeep{0.05f, 0.35f, 0.65f, 1.0f};
};

struct ThemeInfo {
  /// A material of kind Sky.
  std::shared_ptr<engine::Material> matSky;
  engine::Vec4 fogColor{1.0f};
  float fogDensity = 0.005f;
  WaterCollor waterColor;
  /// For the road meshes: the running surface, then the sides.
  std::vector<std::shared_ptr<engine::Material>> matRoads;
  std::vector<DecoType> decoRandom;
  engine::Vec4 levelColor{1.0f};
};

struct DecoInfo {
  int id = 0;  // index into PrefabsCache.deco
  engine::Vec3 position{0.0f};
  engine::Vec3 rotate{0.0f};  // world Euler angles, degrees
  engine::Vec3 scale{1.0f};
};

struct DecoData {
  DecoType type = DecoType::AirBallon;
  std::vector<DecoInfo> decoInfos;
};

struct ThemeData {
  std::vector<ThemeInfo> themeInfos;
  /// Entry k is the layout of DecoType k.
  std::vector<DecoData> decoInGame;

  /// The asset the game's theme manager uses.
  static constexpr const char* kAsset = "ThemeData";
  /// The themes in asset `name`, loaded once and kept for the run (the
  /// materials are shared by every load of the scene); none if it fails.
  static ThemeData* Load(const std::string& name = kAsset);
  /// Forgets what Load kept (tests that write their own asset).
  static void Unload();
};

// Materials are written as their colours: a sky as
// {"top", "horizon", "bottom", "exponent"}, a road material as {"color"}.
bool ReadData(engine::DataReader& r, WaterCollor& v);
bool ReadData(engine::DataReader& r, ThemeInfo& v);
bool ReadData(engine::DataReader& r, DecoInfo& v);
bool ReadData(engine::DataReader& r, DecoData& v);
bool ReadData(engine::DataReader& r, ThemeData& v);
