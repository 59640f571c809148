// The background music of the scene that holds it: a clip drawn from
// `clips` when the manager is made, at the stored music volume.
#pragma once

#include <vector>

#include "common/Singleton.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

class SoundManager : public GameCommon::SingletonBind<SoundManager> {
 public:
  engine::Ref<engine::AudioSource> bgAudio;
  std::vector<engine::AudioClipPtr> clips;

  void Start() override;
  /// Mutes the music exactly at 0, and sets its volume.
  void SetVolumBG(float volum);
  void VisitRefs(engine::RefVisitor& v) override { v(bgAudio); }

 protected:
  void OnAwake() override;
};
