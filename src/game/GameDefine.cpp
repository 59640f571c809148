/*
 * Holds the game's shared text tables and turns the tag and layer enums into the strings the
 * engine works with. RegisterLayers passes each layer's number and its LayerName text to the
 * engine. A new layer therefore has to be added to the enum, to the LayerName switch and to the
 * list in RegisterLayers.
 */
#include "game/GameDefine.h"

#include "engine/core/Random.h"
#include "engine/physics/LayerMask.h"

// The element count is part of the type, so adding a text also means changing the 2 here and in
// the class declaration.
const std::array<std::string, 2> GameDefine::ContensNotify = {"Don't forget collect your reward today.",
                                                              "Play game and collect your reward!"};

// The list is not const: a change made to it at run time is seen by every later reader until the
// program ends.
std::vector<std::string> GameDefine::namesLib = {
    "Tom",     "Jerry",       "Mickey",      "Rose",     "Moan",  "John",  "Melon",   "May",
    "Ness",    "Jonathan",    "Rafe Corvan", "Milo Tessan", "Anna", "Zen", "Ranky",   "Mango",
    "Lemon",   "Orange",      "Red",         "Tomato",   "Rick",  "Saniss", "Thomat", "Mouse",
    "Grays",   "Pinks",       "Green",       "Anna",     "Neul",  "Hiro Tamsin", "Lum copper", "Boss",
    "Ben",     "Zero",        "FOne",        "Olab",     "Mulan"};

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
  // The layers are listed by hand because their numbers have gaps: 19 is followed by 21 and then
  // 27, so counting from first to last would name layers that do not exist.
  for (LayerInGame l : {LayerInGame::Player, LayerInGame::Trap, LayerInGame::Enemy, LayerInGame::Target, LayerInGame::Road,
                        LayerInGame::ChangeState, LayerInGame::ChangceStateOffset, LayerInGame::ChangceParent,
                        LayerInGame::PlayerOnGround, LayerInGame::ChangeRoadFollow, LayerInGame::ReviveInfor,
                        LayerInGame::CameraState, LayerInGame::Coins, LayerInGame::PlayerCheckFade})
    engine::LayerMask::SetLayerName(int(l), LayerName(l));
}
