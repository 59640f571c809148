#include "engine/audio/AudioLibrary.h"

#include <algorithm>

#include "engine/audio/SynthClips.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// The built-in clips are synthesized once per process and shared by every
// library: they never change, and the music loops take tens of milliseconds
// to make, which every engine reset (each simulated race) would pay again.
AudioClipPtr BuiltIn(std::string_view name) {
  static std::vector<std::pair<std::string, AudioClipPtr>> made;
  for (auto& [n, c] : made)
    if (n == name) return c;
  AudioClipPtr c = SynthClips::Make(name);
  if (c) made.emplace_back(std::string(name), c);
  return c;
}
}  // namespace

AudioClipPtr AudioLibrary::Find(std::string_view name) {
  for (auto& e : clips_)
    if (e.name == name) return e.clip;
  if (AudioClipPtr c = BuiltIn(name)) {
    clips_.push_back({std::string(name), c});
    return c;
  }
  return nullptr;
}

AudioClipPtr AudioLibrary::Get(std::string_view name) {
  AudioClipPtr c = Runtime::GetSystem<AudioLibrary>().Find(name);
  if (!c) Log::Warning("AudioLibrary: no clip named '{}'", name);
  return c;
}

void AudioLibrary::Add(AudioClipPtr clip) {
  if (!clip) return;
  auto& clips = Runtime::GetSystem<AudioLibrary>().clips_;
  auto it = std::find_if(clips.begin(), clips.end(), [&](const Entry& e) { return e.name == clip->name(); });
  if (it != clips.end())
    it->clip = std::move(clip);
  else
    clips.push_back({clip->name(), std::move(clip)});
}

void AudioLibrary::Preload() {
  auto& lib = Runtime::GetSystem<AudioLibrary>();
  for (const std::string& n : SynthClips::Names()) lib.Find(n);
}

bool AudioLibrary::Has(std::string_view name) {
  auto& clips = Runtime::GetSystem<AudioLibrary>().clips_;
  if (std::any_of(clips.begin(), clips.end(), [&](const Entry& e) { return e.name == name; })) return true;
  const auto& builtins = SynthClips::Names();
  return std::find(builtins.begin(), builtins.end(), name) != builtins.end();
}

}  // namespace engine
