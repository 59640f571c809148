#include "game/GameDefine.h"

#include "engine/core/Random.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"

// The element count is part of the type, so adding a text also means changing the 2 here and in
// the class declaration.
const std::array<std::string, 2> GameDefine::ContensNotify = {"Don't forget collect your reward today.",
                                                              "Play game and collect your reward!"};

std::vector<std::string> GameDefine::namesLib = {
    "Tom",         "Jerry",       "Mickey", "Rose",  "Moan",  "John",  "Melon", "May",    "Ness", "Jonathan",
    "Rafe Corvan", "Milo Tessan", "Anna",   "Zen",   "Ranky", "Mango", "Lemon", "Orange", "Red",  "Tomato",
    "Rick",        "Saniss",      "Thomat", "Mouse", "Grays", "Pinks", "Green", "Anna",   "Neul", "Hiro Tamsin",
    "Lum copper",  "Boss",        "Ben",    "Zero",  "FOne",  "Olab",  "Mulan"};

std::string GameDefine::GetContentsNotify() {
  // The upper bound is exclusive, so two texts give index 0 or 1. Taking it from size() keeps the
  // draw in step with the array.
  return ContensNotify[size_t(engine::Random::Range(0, int(ContensNotify.size())))];
}

const char* TagName(TagInGame t) {
  // With no default case, a compiler can warn when a new enumerator is left out. A number outside
  // the enum, such as a cast from bad data, falls through to the empty string.
  switch (t) {
    case TagInGame::OffsetLine: return "OffsetLine";
    case TagInGame::OffsetNormal: return "OffsetNormal";
    case TagInGame::SetParent: return "SetParent";
    case TagInGame::ResetParent: return "ResetParent";
    case TagInGame::FollowNewRoad: return "FollowNewRoad";
    case TagInGame::UnfollowRoad: return "UnfollowRoad";
    case TagInGame::SlideAll: return "SlideAll";
    case TagInGame::Normal: return "Normal";
    case TagInGame::ClimbAll: return "ClimbAll";
    case TagInGame::StairAll: return "StairAll";
    case TagInGame::SitAll: return "SitAll";
    case TagInGame::Increase: return "Increase";
    case TagInGame::Player: return "Player";
    case TagInGame::TrapNotAddForce: return "TrapNotAddForce";
  }
  return "";
}

const char* LayerName(LayerInGame l) {
  // The strings repeat the enumerators' spelling exactly, "ChangceParent" included. Lookups by
  // name depend on that text, so a respelling here must be matched wherever the name is used.
  switch (l) {
    case LayerInGame::Player: return "Player";
    case LayerInGame::Trap: return "Trap";
    case LayerInGame::Enemy: return "Enemy";
    case LayerInGame::Target: return "Target";
    case LayerInGame::Road: return "Road";
    case LayerInGame::ChangeState: return "ChangeState";
    case LayerInGame::ChangceStateOffset: return "ChangceStateOffset";
    case LayerInGame::ChangceParent: return "ChangceParent";
    case LayerInGame::PlayerOnGround: return "PlayerOnGround";
    case LayerInGame::ChangeRoadFollow: return "ChangeRoadFollow";
    case LayerInGame::ReviveInfor: return "ReviveInfor";
    case LayerInGame::CameraState: return "CameraState";
    case LayerInGame::Coins: return "Coins";
    case LayerInGame::PlayerCheckFade: return "PlayerCheckFade";
  }
  return "";
}

void GameDefine::RegisterLayers() {
  for (LayerInGame l :
       {LayerInGame::Player, LayerInGame::Trap, LayerInGame::Enemy, LayerInGame::Target, LayerInGame::Road,
        LayerInGame::ChangeState, LayerInGame::ChangceStateOffset, LayerInGame::ChangceParent,
        LayerInGame::PlayerOnGround, LayerInGame::ChangeRoadFollow, LayerInGame::ReviveInfor, LayerInGame::CameraState,
        LayerInGame::Coins, LayerInGame::PlayerCheckFade})
    engine::LayerMask::SetLayerName(int(l), LayerName(l));
}

void GameDefine::SetUpCollisionMatrix() {
  RegisterLayers();
  const int ground = int(LayerInGame::PlayerOnGround);
  for (LayerInGame l : {LayerInGame::Player, LayerInGame::Enemy, LayerInGame::PlayerOnGround})
    engine::Physics::IgnoreLayerCollision(ground, int(l));
  // Trap parts are kinematic triggers: against the road's triangle meshes,
  // the road's moving pieces and each other they only make trigger pairs, and
  // nothing listens to those (a strike's mark comes from the Default-layer
  // trigger under the striking part). Each such pair is a triangle-mesh
  // narrowphase every step.
  const int trap = int(LayerInGame::Trap);
  for (LayerInGame l : {LayerInGame::Road, LayerInGame::Trap}) engine::Physics::IgnoreLayerCollision(trap, int(l));
  // The racers' trigger capsules and the strike marks' triggers touch the
  // road all the time, and no listener reacts to the road (the racers'
  // limbs and ground probes still stand on it: those are solid).
  const int road = int(LayerInGame::Road);
  for (int l : {int(LayerInGame::Player), int(LayerInGame::Enemy), 0}) engine::Physics::IgnoreLayerTriggers(road, l);
  // The player's fade probe looks for obstacles only: the roads' triangle
  // meshes and the course's own trigger pieces would cost a pair each step.
  const int fade = int(LayerInGame::PlayerCheckFade);
  for (LayerInGame l : {LayerInGame::Player, LayerInGame::Enemy, LayerInGame::Road, LayerInGame::PlayerOnGround,
                        LayerInGame::ChangeState, LayerInGame::ChangceStateOffset, LayerInGame::ChangeRoadFollow,
                        LayerInGame::ReviveInfor, LayerInGame::CameraState, LayerInGame::Target, LayerInGame::Coins,
                        LayerInGame::PlayerCheckFade})
    engine::Physics::IgnoreLayerCollision(fade, int(l));
}
