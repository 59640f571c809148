/*
 * Simulates short-lived points on the CPU, which the Renderer reads through the accessors when it
 * draws. Update ages and moves the live ones first and then emits new ones, while Burst emits
 * outside that schedule; both go through Emit, which enforces the cap. Awake seeds the random
 * sequence before any automatic Play.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace engine {

ParticleSystem::ParticleSystem(const ParticleSystem& other) : Component(other), settings_(other.settings_) {
  // Room made with the copy: one stored inactive in a pool wakes only at its
  // first spawn, in play.
  particles_.reserve(size_t(std::max(0, settings_.maxParticles)));
}

void ParticleSystem::Awake() {
  // Xorshift would stay at zero forever from a zero state, so seed 0 becomes 1.
  rng_ = settings_.seed ? settings_.seed : 1u;
  particles_.reserve(size_t(std::max(0, settings_.maxParticles)));
  if (settings_.playOnAwake) Play();
}

void ParticleSystem::Play() {
  playing_ = true;
  if (settings_.burstOnPlay > 0) Burst(settings_.burstOnPlay);
}

void ParticleSystem::Stop() {
  playing_ = false;
  emitDebt_ = 0.0f;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Burst(int count) {
  for (int i = 0; i < count; ++i) Emit();
}

float ParticleSystem::NextFloat() {
  // xorshift32: the effect's own sequence, so visuals never shift the game's draws.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result lies in [0, 1) and does not round up to 1.
  return float(rng_ >> 8) / float(1u << 24);
}

void ParticleSystem::Emit() {
  if (int(particles_.size()) >= settings_.maxParticles) return;
  // A direction inside the cone around the emitter's up, uniform over the cap.
  const float spread = std::clamp(settings_.spreadAngle, 0.0f, 180.0f) * kDeg2Rad;
  const float cosMin = std::cos(spread);
  // Uniform z gives equal areas on a sphere. Spread 0 gives cosMin 1 and z 1, straight up; 180
  // gives cosMin -1 and z from 1 down towards -1.
  const float z = 1.0f - NextFloat() * (1.0f - cosMin);
  const float phi = NextFloat() * 2.0f * kPi;
  const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
  const Vec3 local(s * std::cos(phi), z, s * std::sin(phi));
  Transform* t = transform();
  const Vec3 dir = t->rotation() * local;
  particles_.push_back({t->position(), dir * settings_.startSpeed, 0.0f, std::max(1e-3f, settings_.lifetime)});
}

void ParticleSystem::Update() {
  const float dt = Time::deltaTime();
  if (dt <= 0.0f) return;
  const Vec3 g(0.0f, -settings_.gravity, 0.0f);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, and i stays put so that the moved one is stepped too.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (playing_ && settings_.emissionRate > 0.0f) {
    emitDebt_ += settings_.emissionRate * dt;
    // The fraction carries over: rate 10 over 0.25 s adds 2.5, emits two and keeps 0.5. Debt is
    // paid even at the cap, so no backlog builds up.
    while (emitDebt_ >= 1.0f) {
      Emit();
      emitDebt_ -= 1.0f;
    }
  }
}

float ParticleSystem::SizeOf(const Particle& p) const {
  return Lerp(settings_.startSize, settings_.endSize, Clamp01(p.age / p.lifetime));
}

Vec4 ParticleSystem::ColorOf(const Particle& p) const {
  Vec4 c = settings_.startColor;
  if (settings_.fadeOut) c.w *= 1.0f - Clamp01(p.age / p.lifetime);
  return c;
}

void ParticleSystem::OnEnable() { Runtime::GetSystem<Renderer>().Add(this); }

void ParticleSystem::OnDisable() {
  if (auto* r = Runtime::TryGetSystem<Renderer>()) r->Remove(this);
}

}  // namespace engine
