// ParticleSystem: small effects (dust, sparkles, coin bursts) simulated on
// the CPU in game time and drawn as camera-facing quads, one draw per system.
// Particles live in world space: moving the emitter leaves them behind.
// They stand still while the time scale is 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Texture;

struct ParticleSettings {
  float emissionRate = 10.0f;  // particles per second while playing
  float lifetime = 1.0f;       // seconds
  float startSpeed = 2.0f;     // metres per second
  float startSize = 0.25f;     // metres across
  float endSize = 0.25f;       // size at the end of life (linear in between)
  Vec4 startColor{1.0f};
  bool fadeOut = true;        // alpha falls to 0 over the lifetime
  float gravity = 0.0f;       // metres per second squared, downwards
  float spreadAngle = 25.0f;  // degrees around the emitter's up; 180 emits every way
  int maxParticles = 256;
  int burstOnPlay = 0;  // particles emitted at once each time it starts playing (a pick-up spark)
  bool playOnAwake = true;
  uint32_t seed = 1;                 // the effect's own random draws, apart from the game's
  std::shared_ptr<Texture> texture;  // none: a soft round dot
};

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
  };

  ParticleSystem() = default;
  /// Copies the settings; the copy starts with no live particles.
  ParticleSystem(const ParticleSystem& other);

  ParticleSettings& settings() { return settings_; }
  const ParticleSettings& settings() const { return settings_; }

  /// Starts continuous emission, after the settings' burst.
  void Play();
  /// Ends emission; live particles run out their lifetime.
  void Stop();
  /// Removes every live particle.
  void Clear();
  bool isPlaying() const { return playing_; }
  /// Emits `count` particles at once (up to maxParticles alive).
  void Burst(int count);

  int particleCount() const { return int(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Size and colour of a particle now.
  float SizeOf(const Particle& p) const;
  Vec4 ColorOf(const Particle& p) const;

  void Awake() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Emit();
  float NextFloat();

  ParticleSettings settings_;
  std::vector<Particle> particles_;
  float emitDebt_ = 0.0f;
  uint32_t rng_ = 1;
  bool playing_ = false;
};

}  // namespace engine
