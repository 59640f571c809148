/*
 * Resolves names through two layers: a process-wide list of recipes with the clips they made, and
 * the current library's own clips_. Find searches clips_ first, then the recipes, and stores what
 * it gets, so a clip given to Add hides a built-in of the same name. AddBuiltIn touches only the
 * process-wide list and needs no Runtime.
 */
#include "engine/audio/AudioLibrary.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {
struct BuiltInClip {
  std::string name;
  std::function<AudioClipPtr()> make;
  AudioClipPtr made;
};

// A function-local static is built on the first call, so AddBuiltIn works even during another
// file's static initialisation.
std::vector<BuiltInClip>& BuiltIns() {
  static std::vector<BuiltInClip> builtIns;
  return builtIns;
}

// Built-in clips are made once per process and shared by every library:
// they never change, and music loops take tens of milliseconds to make,
// which every engine reset (each simulated race) would pay again.
AudioClipPtr BuiltIn(std::string_view name) {
  for (BuiltInClip& b : BuiltIns()) {
    if (b.name != name) continue;
    // make must not call AddBuiltIn: a growing vector would leave b dangling. If make returns
    // null, the next request runs it again.
    if (!b.made) b.made = b.make();
    return b.made;
  }
  return nullptr;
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
  // In the push_back, braces evaluate left to right, so the name is copied before clip is moved
  // from.
  if (it != clips.end())
    it->clip = std::move(clip);
  else
    clips.push_back({clip->name(), std::move(clip)});
}

void AudioLibrary::AddBuiltIn(std::string name, std::function<AudioClipPtr()> make) {
  auto& builtIns = BuiltIns();
  auto it = std::find_if(builtIns.begin(), builtIns.end(), [&](const BuiltInClip& b) { return b.name == name; });
  if (it != builtIns.end())
    *it = {std::move(name), std::move(make), nullptr};
  else
    builtIns.push_back({std::move(name), std::move(make), nullptr});
}

void AudioLibrary::Preload() {
  auto& lib = Runtime::GetSystem<AudioLibrary>();
  // Going through Find also fills this library's clips_; a name already there is returned without
  // running its recipe.
  for (const BuiltInClip& b : BuiltIns()) lib.Find(b.name);
}

bool AudioLibrary::Has(std::string_view name) {
  auto& clips = Runtime::GetSystem<AudioLibrary>().clips_;
  if (std::any_of(clips.begin(), clips.end(), [&](const Entry& e) { return e.name == name; })) return true;
  const auto& builtIns = BuiltIns();
  return std::any_of(builtIns.begin(), builtIns.end(), [&](const BuiltInClip& b) { return b.name == name; });
}

}  // namespace engine
