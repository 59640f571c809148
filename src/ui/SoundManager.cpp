/*
 * Draws one music clip at random when the manager wakes, applies the stored music volume in Start,
 * and sends the three short screen sounds through one shared static path.
 */
#include "ui/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "game/DataCache.h"

void SoundManager::OnAwake() {
  // Every button of every screen clicks, whichever scene built it.
  engine::Button::SetClickListener(&SoundManager::PlayClick);
  // The click listener is set before this return, so missing music does not cost the buttons their
  // sound.
  if (!bgAudio || clips.empty()) {
    engine::Log::Info("SoundManager: no music source or no clips; the scene stays silent");
    return;
  }
  bgAudio->clip(clips[size_t(engine::Random::Range(0, int(clips.size())))]);
  bgAudio->Play();
}

void SoundManager::Start() { SetVolumBG(DataCache::VolumBackGround()); }

void SoundManager::SetVolumBG(float volum) {
  if (!bgAudio) return;
  bgAudio->mute(volum == 0.0f);
  bgAudio->volume(volum);
}

// `which` names a member, not a clip, so the clip is read from whichever manager is found at the
// call.
void SoundManager::PlayEfx(engine::AudioClipPtr SoundManager::*which) {
  SoundManager* m = Recorded();
  if (!m || !m->efxAudio) return;
  const engine::AudioClipPtr& clip = m->*which;
  const float volume = DataCache::VolumExfect();
  // At 0 nothing starts, as with the racer's sounds.
  if (!clip || volume == 0.0f) return;
  m->efxAudio->volume(volume);
  m->efxAudio->PlayOneShot(clip);
}

void SoundManager::PlayClick() { PlayEfx(&SoundManager::clickClip); }
void SoundManager::PlayCountTick() { PlayEfx(&SoundManager::tickClip); }
void SoundManager::PlayCountGo() { PlayEfx(&SoundManager::goClip); }
