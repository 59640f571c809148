#include "engine/audio/AudioLibrary.h"

#include <algorithm>

#include "engine/audio/SynthClips.h"
#include "engine/core/Log.h"

namespace engine {

AudioClipPtr AudioLibrary::Find(std::string_view name) {
  for (auto& e : clips_)
    if (e.name == name) return e.clip;
  if (AudioClipPtr c = SynthClips::Make(name)) {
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
