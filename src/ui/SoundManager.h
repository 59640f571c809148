// The background music of the scene that holds it: a clip drawn from
// `clips` when the manager is made, at the stored music volume. It also
// plays the screens' own sounds (button clicks, the count-down) on a second
// source, at the stored sound-effect volume; without a manager in the
// loaded scenes those calls do nothing.
#pragma once

#include <vector>

#include "common/Singleton.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

class SoundManager : public GameCommon::SingletonBind<SoundManager> {
 public:
  engine::Ref<engine::AudioSource> bgAudio;
  std::vector<engine::AudioClipPtr> clips;
  // The screens' sounds.
  engine::Ref<engine::AudioSource> efxAudio;
  engine::AudioClipPtr clickClip, tickClip, goClip;

  void Start() override;
  /// Mutes the music exactly at 0, and sets its volume.
  void SetVolumBG(float volum);
  void VisitRefs(engine::RefVisitor& v) override {
    v(bgAudio);
    v(efxAudio);
  }

  /// A button was pressed.
  static void PlayClick();
  /// The count-down shows a digit.
  static void PlayCountTick();
  /// The count-down ends and the race starts.
  static void PlayCountGo();

 protected:
  void OnAwake() override;

 private:
  static void PlayEfx(engine::AudioClipPtr SoundManager::*which);
};
