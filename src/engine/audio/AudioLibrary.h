// AudioLibrary: clips by name. Built-in clips are recipes the game's content
// registers at start-up (AddBuiltIn); each is made the first time it is asked
// for, or all at once by Preload(). The game may also add finished clips of
// its own. The library is an engine System, so a runtime reset starts it
// afresh; the built-in recipes and the clips made from them last for the
// process.
#pragma once

#include <functional>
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
  /// Registers a built-in clip of that name, made by `make` when first asked
  /// for and shared by every library of the process; replaces a recipe of the
  /// same name (and the clip made from it).
  static void AddBuiltIn(std::string name, std::function<AudioClipPtr()> make);
  /// Makes every built-in clip now rather than on first use, in the order they were added.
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
