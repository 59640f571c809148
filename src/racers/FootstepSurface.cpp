/*
 * Update limits Check to one look per kCheckSeconds; Check casts a ray down, compares the surface
 * it hits with the last one and, on a change, gives the player the matching runClip. A standing
 * racer needs no more, as the player's Move starts whatever runClip holds.
 */
#include "racers/FootstepSurface.h"

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioSurface.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/GameDefine.h"
#include "racers/PlayerController.h"

using namespace engine;

namespace {
// Everything solid a foot can land on: not the racers themselves, their
// ground probes, fade probes or coins.
int GroundMask() {
  int mask = Physics::kAllLayers;
  // The enum values are used directly as layer numbers, so they must match the engine's layer
  // indices.
  for (LayerInGame l : {LayerInGame::Player, LayerInGame::Enemy, LayerInGame::PlayerOnGround,
                        LayerInGame::PlayerCheckFade, LayerInGame::Coins})
    mask &= ~(1 << int(l));
  return mask & ~(1 << Physics::kIgnoreRaycastLayer);
}
}  // namespace

std::string FootstepSurface::FootstepClip(std::string_view surface) {
  if (surface.empty() || surface == "road") return "footstep";
  std::string name = "footstep_";
  name += surface;
  return AudioLibrary::Has(name) ? name : "footstep";
}

void FootstepSurface::Update() {
  if (Time::timeAsDouble() < nextCheck_) return;
  nextCheck_ = Time::timeAsDouble() + kCheckSeconds;
  Check();
}

void FootstepSurface::Check() {
  PlayerController* p = player.get();
  if (!p) return;
  const Vec3 from = p->transform()->position() + Vec3(0.0f, kRayLift, 0.0f);
  RaycastHit hit;
  // Starting 0.6 up and reaching 1.8, the ray finds ground down to 1.2 below the racer's root.
  if (!Physics::Raycast(from, Vec3(0.0f, -1.0f, 0.0f), hit, kRayReach, GroundMask(), QueryTriggerInteraction::Ignore))
    return;
  const std::string_view seen = AudioSurface::Of(hit.collider ? hit.collider->gameObject() : nullptr);
  if (seen == surface_) return;
  surface_ = seen;
  AudioClipPtr clip = AudioLibrary::Get(FootstepClip(surface_));
  if (!clip || clip == p->runClip) return;
  AudioSource* source = p->audioSource.get();
  // Read before runClip is replaced below: it tells the running loop from a hit, win or loss sound
  // on the same source, which must play on.
  const bool running = source && source->isPlaying() && p->runClip && source->clip() == p->runClip;
  p->runClip = clip;
  // The racer keeps running: the new ground's loop takes over at once.
  if (running) {
    source->clip(clip);
    source->loop(true);
    source->Play();
  }
}

void FootstepSurface::VisitRefs(RefVisitor& v) { v(player); }
