// AudioLibrary: clips by name. The built-in synthesized clips (see
// SynthClips) are made the first time they are asked for, or all at once by
// Preload() at start; the game may add clips of its own. The library is an
// engine System, so a runtime reset starts it afresh.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Runtime.h"

namespace engine {

class AudioLibrary final : public System {
 public:
  /// The clip named `name`; an unknown name is logged as a warning and gives null.
  static AudioClipPtr Get(std::string_view name);
  /// Registers a clip under its own name, replacing one of that name.
  static void Add(AudioClipPtr clip);
  /// Makes every built-in clip now rather than on first use.
  static void Preload();
  /// Whether a clip of that name is registered or built in.
  static bool Has(std::string_view name);

 private:
  struct Entry {
    std::string name;
    AudioClipPtr clip;
  };
  AudioClipPtr Find(std::string_view name);
  std::vector<Entry> clips_;
};

}  // namespace engine
