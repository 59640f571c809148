#include "ui/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/DataCache.h"

void SoundManager::OnAwake() {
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
