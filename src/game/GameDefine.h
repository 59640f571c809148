// Game-wide constants, the collision layers and the object tags the course
// is authored with. Tags are compared as the text of their names.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"

enum class LayerInGame : int32_t {
  Player = 8,
  Trap = 9,
  Enemy = 10,
  Target = 11,
  Road = 12,
  ChangeState = 13,
  ChangceStateOffset = 14,
  ChangceParent = 15,
  PlayerOnGround = 16,
  ChangeRoadFollow = 17,
  ReviveInfor = 18,
  CameraState = 19,
  Coins = 21,
  PlayerCheckFade = 27,
};

enum class TagInGame : int32_t {
  OffsetLine = 0,
  OffsetNormal = 1,
  SetParent = 2,
  ResetParent = 3,
  FollowNewRoad = 4,
  UnfollowRoad = 5,
  SlideAll = 6,
  Normal = 7,
  ClimbAll = 8,
  StairAll = 9,
  SitAll = 10,
  Increase = 11,
  Player = 12,
  TrapNotAddForce = 13,
};

/// The text a tag is compared as.
const char* TagName(TagInGame t);
/// The layer's name as registered with the engine ("Trap" for 9).
const char* LayerName(LayerInGame l);

class GameDefine : public engine::Component {
 public:
  static constexpr int coinsWin = 100;
  static constexpr int coinsBonusWin = 300;
  static constexpr int coinsBonusLoss = 100;
  static constexpr int coinsBonusShop = 200;
  static constexpr int indexAds = 2;
  /// How fast a racer rides a sit piece (StateAnim::SitAll), world units per
  /// second: faster than running, so the level tool times courses by it too.
  static constexpr float kSitSpeed = 14.0f;
  static inline const std::string TitleNotify = "Korvanta";

  static const std::array<std::string, 2> ContensNotify;
  /// Names given to AI racers (37 entries; "Anna" twice).
  static std::vector<std::string> namesLib;

  /// One of the reminder texts, drawn uniformly.
  static std::string GetContentsNotify();

  /// Names the engine's layers after LayerInGame; safe to call repeatedly.
  static void RegisterLayers();
  /// The layers, then which of them collide and which form trigger pairs:
  /// the pairs nothing listens to are kept out of the physics' narrowphase.
  static void SetUpCollisionMatrix();

  /// The ground test's ray mask: layers Road and ChangceParent (0x9000).
  static constexpr int kGroundMask = (1 << int(LayerInGame::Road)) | (1 << int(LayerInGame::ChangceParent));
};
